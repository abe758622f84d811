// Narrowing UTF-16 units to the bytes of a row: four units a word, or
// sixteen a step where the processor has SSE2.
#include "sinks/byte_row.h"

#include "base/json_text.h"
#include "platform/cpu.h"

#ifdef QZ_HAVE_SSE2_PATH
#include <emmintrin.h>
#endif

namespace qz {

namespace {

// Four units a step, their low bytes packed into one word; with
// `no_quotes` a quote fails the text too.
template <bool no_quotes>
bool narrow_words(char* out, const char16_t* units, std::size_t size) {
  // Collects the bits of the units seen, so one test at the end can judge the whole text instead
  // of a branch per unit.
  std::uint32_t all = 0;
  std::size_t i = 0;
  // A quote has to be found by comparing unit by unit, so this variant does not pack words. It may
  // return with only part of the text copied.
  if (no_quotes) {
    for (; i < size; ++i) {
      if (units[i] == u'"') return false;
      all |= units[i];
      out[i] = static_cast<char>(units[i]);
    }
    return all < 0x80;
  }
  for (; size - i >= 4; i += 4) {
    // Each word takes two units; memcpy lets units and out have any alignment.
    std::uint32_t low, high;
    std::memcpy(&low, units + i, 4);
    std::memcpy(&high, units + i + 2, 4);
    all |= low | high;
    // For "ABCD" on a little-endian processor low is 0x00420041 and high is 0x00440043, which pack
    // to 0x44434241 and are stored as the bytes A, B, C, D. Another byte order would put them in
    // the wrong places.
    const std::uint32_t bytes =
        (low & 0xFF) | ((low >> 8) & 0xFF00) | ((high & 0xFF) << 16) | ((high & 0xFF0000) << 8);
    std::memcpy(out + i, &bytes, 4);
  }
  for (; i < size; ++i) {
    all |= units[i];
    out[i] = static_cast<char>(units[i]);
  }
  // The words hold two units each, so the mask tests bits 7 to 15 in both halves; the leftover
  // units fall in the lower half.
  return (all & 0xFF80FF80u) == 0;
}

#ifdef QZ_HAVE_SSE2_PATH
// Sixteen units a step.
template <bool no_quotes>
__attribute__((target("sse2"))) bool narrow_sse2(char* out, const char16_t* units,
                                                 std::size_t size) {
  __m128i all = _mm_setzero_si128();
  __m128i quotes = _mm_setzero_si128();
  const __m128i quote = _mm_set1_epi16(u'"');
  std::size_t i = 0;
  for (; size - i >= 16; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    all = _mm_or_si128(all, _mm_or_si128(a, b));
    if (no_quotes) {
      quotes =
          _mm_or_si128(quotes, _mm_or_si128(_mm_cmpeq_epi16(a, quote), _mm_cmpeq_epi16(b, quote)));
    }
    // Units below 0x80 pack to themselves; others fail the text below.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
  // The last 0 to 15 units go through the scalar version with the same quote rule, so the vector
  // loop does not read or write past size.
  const bool tail = narrow_words<no_quotes>(out + i, units + i, size - i);
  const __m128i high = _mm_and_si128(all, _mm_set1_epi16(static_cast<short>(0xFF80)));
  const __m128i bad = _mm_or_si128(high, quotes);
  // A lane of bad is zero when its units passed. Comparing with zero turns good bytes into set
  // mask bits, so 0xFFFF means that no lane failed.
  return tail && _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Copies and judges the whole text without an early exit. It also finishes the tail of
// narrow_json_sse2, so both must accept the same units.
bool narrow_json_units(char* out, const char16_t* units, std::size_t size) {
  bool plain = true;
  for (std::size_t i = 0; i < size; ++i) {
    plain &= is_plain_json_ascii(units[i]);
    out[i] = static_cast<char>(units[i]);
  }
  return plain;
}

#ifdef QZ_HAVE_SSE2_PATH
// Sixteen units a step: a unit below 0x20 or above 0x7FFF compares below
// the space as a signed number; the others above 0x7F show in `all`.
__attribute__((target("sse2"))) bool narrow_json_sse2(char* out, const char16_t* units,
                                                      std::size_t size) {
  __m128i all = _mm_setzero_si128();
  __m128i escaped = _mm_setzero_si128();
  const __m128i quote = _mm_set1_epi16(u'"');
  const __m128i backslash = _mm_set1_epi16(u'\\');
  const __m128i space = _mm_set1_epi16(u' ');
  std::size_t i = 0;
  for (; size - i >= 16; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    all = _mm_or_si128(all, _mm_or_si128(a, b));
    // Quote and backslash lie above the space, so the comparison with space cannot catch them and
    // they need tests of their own.
    const __m128i marks_a = _mm_or_si128(_mm_cmpeq_epi16(a, quote), _mm_cmpeq_epi16(a, backslash));
    const __m128i marks_b = _mm_or_si128(_mm_cmpeq_epi16(b, quote), _mm_cmpeq_epi16(b, backslash));
    const __m128i low = _mm_or_si128(_mm_cmplt_epi16(a, space), _mm_cmplt_epi16(b, space));
    escaped = _mm_or_si128(escaped, _mm_or_si128(low, _mm_or_si128(marks_a, marks_b)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
  const bool tail = narrow_json_units(out + i, units + i, size - i);
  const __m128i high = _mm_and_si128(all, _mm_set1_epi16(static_cast<short>(0xFF80)));
  const __m128i bad = _mm_or_si128(high, escaped);
  return tail && _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF;
}
#endif

}  // namespace

// Below sixteen units the vector loop would not make a single step, so short texts go straight to
// the scalar version.
bool narrow_ascii(char* out, const char16_t* units, std::size_t size) {
#ifdef QZ_HAVE_SSE2_PATH
  if (size >= 16 && cpu_has_sse2()) return narrow_sse2<false>(out, units, size);
#endif
  return narrow_words<false>(out, units, size);
}

bool narrow_ascii_without_quotes(char* out, const char16_t* units, std::size_t size) {
#ifdef QZ_HAVE_SSE2_PATH
  if (size >= 16 && cpu_has_sse2()) return narrow_sse2<true>(out, units, size);
#endif
  return narrow_words<true>(out, units, size);
}

bool narrow_plain_json(char* out, const char16_t* units, std::size_t size) {
#ifdef QZ_HAVE_SSE2_PATH
  if (size >= 16 && cpu_has_sse2()) return narrow_json_sse2(out, units, size);
#endif
  return narrow_json_units(out, units, size);
}

// Called by json() once the plain copy has failed; it writes over those bytes from the opening
// quote on. json() has already checked for text.size() + 2 free bytes, so both quotes fit at the
// start, and the tests below keep the closing quote's place free while escapes lengthen the text.
void ByteRow::json_escaped(std::u16string_view text) {
  char* limit = end_ - 1;  // the closing quote's place
  *out_++ = '"';
  for (char16_t unit : text) {
    if (unit >= 0x80) return fail();
    if (is_plain_json_ascii(unit)) {
      if (out_ >= limit) return fail();
      *out_++ = static_cast<char>(unit);
      continue;
    }
    // Asks for the room of JSON_ESCAPE_UNITS whatever the unit, because the real length is known
    // only after writing. Near the end of the buffer a row may thus fail although a shorter escape
    // would have fitted.
    if (limit - out_ < static_cast<std::ptrdiff_t>(JSON_ESCAPE_UNITS)) return fail();
    out_ += json_escape_unit(unit, out_);
  }
  *out_++ = '"';
}

}  // namespace qz
