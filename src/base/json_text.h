// Texts as the inside of JSON strings: which units stand for themselves,
// the escape of one that cannot, and a whole text escaped.
#pragma once

#include <cstddef>
#include <string_view>

namespace qz {

// The most units one unit of a text becomes once escaped.
inline constexpr std::size_t JSON_ESCAPE_UNITS = 6;

constexpr bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A unit written as it is inside a JSON string of plain ASCII.
constexpr bool is_plain_json_ascii(char16_t unit) {
  return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\';
}

// The escape of a quote, a backslash, a control character or a lone
// surrogate into `out` (room for JSON_ESCAPE_UNITS); its size.
template <typename Unit>
std::size_t json_escape_unit(char16_t unit, Unit* out) {
  static constexpr char hex[] = "0123456789abcdef";
  char letter = 0;
  switch (unit) {
    case u'"':
      letter = '"';
      break;
    case u'\\':
      letter = '\\';
      break;
    case u'\b':
      letter = 'b';
      break;
    case u'\f':
      letter = 'f';
      break;
    case u'\n':
      letter = 'n';
      break;
    case u'\r':
      letter = 'r';
      break;
    case u'\t':
      letter = 't';
      break;
    default:
      break;
  }
  out[0] = static_cast<Unit>('\\');
  if (letter != 0) {
    out[1] = static_cast<Unit>(letter);
    return 2;
  }
  out[1] = static_cast<Unit>('u');
  for (int i = 0; i < 4; ++i) out[2 + i] = static_cast<Unit>(hex[(unit >> (12 - 4 * i)) & 0xF]);
  return 6;
}

// The text escaped into `out` (room for JSON_ESCAPE_UNITS units a unit),
// without the quotes; its length. A surrogate pair stays as it is, to be
// converted as one character.
std::size_t json_escape(std::u16string_view text, char16_t* out);

}  // namespace qz
