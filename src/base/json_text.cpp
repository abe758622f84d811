// Escaping a whole text for a JSON string.
#include "base/json_text.h"

namespace qz {

// Escapes a text in one pass, copying what may stand and leaving the rest to json_escape_unit.
std::size_t json_escape(std::u16string_view text, char16_t* out) {
  std::size_t length = 0;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t unit = text[i];
    // D83D followed by DE00 is copied as two units; D83D as the last unit becomes six.
    if (is_high_surrogate(unit) && i + 1 < size && is_low_surrogate(text[i + 1])) {
      out[length++] = unit;
      out[length++] = text[++i];
    } else if (unit < 0x20 || unit == u'"' || unit == u'\\' || is_high_surrogate(unit) ||
               is_low_surrogate(unit)) {
      length += json_escape_unit(unit, out + length);
    } else {
      out[length++] = unit;
    }
  }
  return length;
}

}  // namespace qz
