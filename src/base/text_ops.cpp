// Bounded UTF-16 text operations on fixed-size, always terminated buffers,
// and the one reader of numbers in texts.
#include "base/text_ops.h"

namespace qz {

std::size_t text_length(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

void append_bounded(char16_t* buffer, std::size_t capacity, std::u16string_view text) {
  if (capacity == 0) return;
  const std::size_t limit = capacity - 1;
  std::size_t end = 0;
  // A buffer that was never terminated is treated as full, not overrun.
  while (end < limit && buffer[end] != 0) ++end;
  for (std::size_t i = 0; i < text.size() && end < limit && text[i] != 0; ++i) {
    buffer[end++] = text[i];
  }
  buffer[end] = 0;
}

void copy_limited(char16_t* field, std::u16string_view text) {
  constexpr std::size_t kMaxUnits = 259;
  std::size_t i = 0;
  for (; i < text.size() && i < kMaxUnits && text[i] != 0; ++i) field[i] = text[i];
  field[i] = 0;
}

std::uint32_t parse_number(const char16_t* text) {
  std::uint32_t value = 0;
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    for (const char16_t* p = text + 2;; ++p) {
      std::uint32_t digit;
      if (*p >= u'0' && *p <= u'9') {
        digit = *p - u'0';
      } else if (*p >= u'a' && *p <= u'f') {
        digit = *p - u'a' + 10;
      } else if (*p >= u'A' && *p <= u'F') {
        digit = *p - u'A' + 10;
      } else {
        return value;
      }
      value = value * 16 + digit;
    }
  }
  for (const char16_t* p = text; *p >= u'0' && *p <= u'9'; ++p) value = value * 10 + (*p - u'0');
  return value;
}

}  // namespace qz
