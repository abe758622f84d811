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

namespace {

bool has_hex_prefix(const char16_t* text) {
  return text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
}

// The value of one digit of the base, or -1.
int digit_value(char16_t unit, std::uint32_t base) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (base != 16) return -1;
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

}  // namespace

std::uint32_t parse_number(const char16_t* text) {
  const std::uint32_t base = has_hex_prefix(text) ? 16 : 10;
  std::uint32_t value = 0;
  for (const char16_t* p = base == 16 ? text + 2 : text;; ++p) {
    const int digit = digit_value(*p, base);
    if (digit < 0) return value;
    value = value * base + static_cast<std::uint32_t>(digit);
  }
}

bool parse_number_exact(const char16_t* text, std::uint32_t& value) {
  const std::uint32_t base = has_hex_prefix(text) ? 16 : 10;
  const char16_t* p = base == 16 ? text + 2 : text;
  if (*p == 0) return false;
  std::uint64_t total = 0;
  for (; *p != 0; ++p) {
    const int digit = digit_value(*p, base);
    if (digit < 0) return false;
    total = total * base + static_cast<std::uint64_t>(digit);
    if (total > 0xFFFFFFFFu) return false;
  }
  value = static_cast<std::uint32_t>(total);
  return true;
}

}  // namespace qz
