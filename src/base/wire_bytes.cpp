// Finding the terminator of a UTF-16 text in a message at any alignment.
#include "base/wire_bytes.h"

#include "platform/cpu.h"

#ifdef QZ_HAVE_SSE2_PATH
#include <emmintrin.h>
#endif

namespace qz {

namespace {

#ifdef QZ_HAVE_SSE2_PATH
// Eight units a step, never reading past `available`: the length when a
// step holds the terminator (its first zero unit's place in the step's
// mask, two bits a unit), else the units of the whole steps, with `found`
// false.
__attribute__((target("sse2"))) std::size_t whole_steps(const std::byte* units,
                                                        std::size_t available, bool& found) {
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t length = 0; available - length >= 8; length += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * length));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, zero)));
    if (zeros != 0) {
      found = true;
      return length + static_cast<unsigned>(__builtin_ctz(zeros)) / 2;
    }
  }
  found = false;
  return available - available % 8;
}
#endif

}  // namespace

std::size_t terminated_length(const std::byte* units, std::size_t available) {
  std::size_t length = 0;
#ifdef QZ_HAVE_SSE2_PATH
  if (available >= 8 && cpu_has_sse2()) {
    bool found = false;
    length = whole_steps(units, available, found);
    if (found) return length;
  }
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
