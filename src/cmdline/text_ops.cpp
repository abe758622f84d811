// Bounded UTF-16 text operations on fixed-size, always terminated buffers.
#include "cmdline/text_ops.h"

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

}  // namespace qz
