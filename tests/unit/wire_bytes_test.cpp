#include "base/wire_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace qz {
namespace {

// A terminator at every place around the steps of eight units the search
// takes, the text at either parity, and searches cut short of the
// terminator or of a whole step: the length is the terminator's place, or
// every unit available when it lies past them.
TEST(TerminatedLength, EveryPlaceOfTheTerminatorAndOfTheEnd) {
  for (const std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
    for (std::size_t zero = 0; zero < 40; ++zero) {
      // Units of 'A' but for the terminator, and 0x100, whose low byte is 0,
      // three units before it.
      std::vector<std::byte> bytes(offset + 2 * 48, std::byte{0x5A});
      const auto put = [&](std::size_t unit, unsigned value) {
        bytes[offset + 2 * unit] = static_cast<std::byte>(value & 0xFF);
        bytes[offset + 2 * unit + 1] = static_cast<std::byte>(value >> 8);
      };
      for (std::size_t unit = 0; unit < 48; ++unit) put(unit, u'A');
      if (zero >= 3) put(zero - 3, 0x100);
      put(zero, 0);
      for (std::size_t available = 0; available <= 48; ++available) {
        EXPECT_EQ(terminated_length(bytes.data() + offset, available),
                  zero < available ? zero : available)
            << "terminator at " << zero << ", " << available << " units, offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace qz
