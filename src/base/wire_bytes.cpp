// Finding the terminator of a UTF-16 text in a message at any alignment.
#include "base/wire_bytes.h"

#include "platform/cpu.h"

#ifdef QZ_HAVE_SSE2_PATH
#include <emmintrin.h>
#endif

namespace qz {

namespace {

#ifdef QZ_HAVE_SSE2_PATH
// Eight units a step, never reading past `available`.
__attribute__((target("sse2"))) std::size_t whole_steps_unterminated(const std::byte* units,
                                                                     std::size_t available) {
  std::size_t length = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; available - length >= 8; length += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * length));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(eight, zero)) != 0) break;
  }
  return length;
}
#endif

}  // namespace

std::size_t terminated_length(const std::byte* units, std::size_t available) {
  std::size_t length = 0;
#ifdef QZ_HAVE_SSE2_PATH
  if (available >= 8 && cpu_has_sse2()) length = whole_steps_unterminated(units, available);
#endif
  while (available - length >= 2) {
    const std::uint32_t pair = load_u32(units + 2 * length);
    if (((pair - 0x00010001u) & ~pair & 0x80008000u) != 0) break;
    length += 2;
  }
  while (length < available && load_unit(units + 2 * length) != 0) ++length;
  return length;
}

}  // namespace qz
