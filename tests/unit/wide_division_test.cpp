#include "base/wide_division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "date_samples.h"

namespace {

struct Divisor {
  std::uint64_t divisor;
  std::uint64_t (*divide)(std::uint64_t);
};

const Divisor kDivisors[] = {
    {1000000000, qz::divide_by_billion},
    {10000, qz::divide_by_ten_thousand},
    {864000000000, qz::divide_by_ticks_per_day},
};

// Every quotient is the true one: at and around multiples of the divisor,
// at the ends of the range and for a spread of other values.
TEST(WideDivision, QuotientsOfEverySixtyFourBitValue) {
  for (const Divisor& d : kDivisors) {
    std::vector<std::uint64_t> values = {0,
                                         1,
                                         0xFFFFFFFFu,
                                         0x100000000u,
                                         ~std::uint64_t{0},
                                         std::uint64_t{1} << 63,
                                         (std::uint64_t{1} << 63) - 1};
    for (std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{12345678},
                            ~std::uint64_t{0} / d.divisor}) {
      values.push_back(k * d.divisor - 1);
      values.push_back(k * d.divisor);
      values.push_back(k * d.divisor + 1);
    }
    for (std::uint64_t i = 0; i < 300000; ++i) {
      const std::uint64_t x = datetest::mix(i);
      values.push_back(x);
      values.push_back(x >> (i % 64));  // small values as often as large ones
    }
    for (std::uint64_t value : values) {
      ASSERT_EQ(d.divide(value), value / d.divisor) << value << " / " << d.divisor;
    }
  }
}

}  // namespace
