// 64-bit values divided by constants through multiplication. The 32-bit
// build has no 64-bit division of its own: it calls a library routine
// several times slower than the four 32-bit products here. The 64-bit
// build uses the same helpers, so both builds run the one code path the
// native tests check against plain division.
#pragma once

#include <cstdint>

namespace qz {

// The high half of the 128-bit product of a and b.
inline std::uint64_t multiply_high(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = static_cast<std::uint32_t>(a), a_high = a >> 32;
  const std::uint64_t b_low = static_cast<std::uint32_t>(b), b_high = b >> 32;
  const std::uint64_t low = a_low * b_low, cross1 = a_low * b_high, cross2 = a_high * b_low;
  const std::uint64_t middle =
      (low >> 32) + static_cast<std::uint32_t>(cross1) + static_cast<std::uint32_t>(cross2);
  return a_high * b_high + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32);
}

// value / 10^9, value / 10^4 and value / (864 * 10^9) for every 64-bit
// value, by rounded-up reciprocals.
inline std::uint64_t divide_by_billion(std::uint64_t value) {
  return multiply_high(value >> 9, 0x44B82FA09B5A53u) >> 11;
}
inline std::uint64_t divide_by_ten_thousand(std::uint64_t value) {
  return multiply_high(value, 0x346DC5D63886594Bu) >> 11;
}
inline std::uint64_t divide_by_ticks_per_day(std::uint64_t value) {
  return multiply_high(value, 0xA2E3FF1DE20581E3u) >> 39;
}

}  // namespace qz
