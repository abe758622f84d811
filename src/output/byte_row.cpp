#include "output/byte_row.h"

namespace qz {

bool narrow_ascii(char* out, const char16_t* units, std::size_t size) {
  // Four units a step, their low bytes packed into one word.
  std::uint32_t all = 0;
  std::size_t i = 0;
  for (; size - i >= 4; i += 4) {
    std::uint32_t low, high;
    std::memcpy(&low, units + i, 4);
    std::memcpy(&high, units + i + 2, 4);
    all |= low | high;
    const std::uint32_t bytes = (low & 0xFF) | ((low >> 8) & 0xFF00) | ((high & 0xFF) << 16) |
                                ((high & 0xFF0000) << 8);
    std::memcpy(out + i, &bytes, 4);
  }
  for (; i < size; ++i) {
    all |= units[i];
    out[i] = static_cast<char>(units[i]);
  }
  return (all & 0xFF80FF80u) == 0;
}

}  // namespace qz
