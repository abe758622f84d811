#include "base/local_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "date_samples.h"
#include "fake_os.h"

namespace {

constexpr std::uint64_t LIMIT = std::uint64_t{1} << 63;
constexpr std::uint64_t TICKS_PER_MINUTE = 600000000;
constexpr std::uint64_t TICKS_PER_DAY = 1440 * TICKS_PER_MINUTE;

using datetest::mix;
using datetest::same;

// Dates at the calendar's turning points, the ends of the range, and a
// spread of others: the direct calendar must give the system's fields.
std::vector<std::uint64_t> sample_filetimes() {
  std::vector<std::uint64_t> times = {
      0, 1, 9999, 10000, TICKS_PER_DAY - 1, TICKS_PER_DAY, LIMIT - 1, LIMIT - TICKS_PER_DAY};
  // Around every 1 January and 1 March of the first 1,200 years, and 3000.
  for (std::uint64_t day = 0; day < 438300; day += 1) {
    const std::uint64_t at = day * TICKS_PER_DAY;
    if (day % 365 < 2 || day % 1461 == 1460 || (day % 365 >= 58 && day % 365 <= 60)) {
      times.push_back(at);
      times.push_back(at - (at > 0 ? 1 : 0));
    }
  }
  for (std::uint64_t i = 0; i < 200000; ++i) times.push_back(mix(i) % LIMIT);
  return times;
}

TEST(LocalTime, CalendarMatchesTheSystemConversion) {
  for (std::uint64_t filetime : sample_filetimes()) {
    os::SystemTime direct, expected;
    ASSERT_TRUE(os::filetime_to_system_time(filetime, expected)) << filetime;
    ASSERT_TRUE(qz::calendar_from_filetime(filetime, direct)) << filetime;
    ASSERT_TRUE(same(direct, expected)) << filetime;
  }
  os::SystemTime t;
  EXPECT_FALSE(qz::calendar_from_filetime(LIMIT, t));
  EXPECT_FALSE(qz::calendar_from_filetime(~std::uint64_t{0}, t));
}

// Every day the range holds, at its first tick.
TEST(LocalTime, CalendarOfEveryDay) {
  for (std::uint64_t day = 0; day < LIMIT / TICKS_PER_DAY; ++day) {
    os::SystemTime direct, expected;
    const std::uint64_t filetime = day * TICKS_PER_DAY;
    ASSERT_TRUE(os::filetime_to_system_time(filetime, expected)) << filetime;
    ASSERT_TRUE(qz::calendar_from_filetime(filetime, direct)) << filetime;
    ASSERT_TRUE(same(direct, expected)) << "day " << day;
  }
}

// 2024-03-31 01:00 UTC and 2024-10-27 01:00 UTC.
constexpr std::uint64_t SPRING = 133563204000000000;
constexpr std::uint64_t AUTUMN = 133744644000000000;

struct Zone {
  const char* name;
  std::function<int(std::uint64_t)> rule;
};

int european(std::uint64_t utc) {
  // The 2024 changes, and every later year's at the same day of the year.
  const std::uint64_t year = 365 * TICKS_PER_DAY;
  const std::uint64_t in_year = utc < SPRING ? utc + year - SPRING : (utc - SPRING) % year;
  return in_year < AUTUMN - SPRING ? 120 : 60;
}

int half_hours(std::uint64_t utc) {
  // A change at half past, and one of 30 minutes.
  const std::uint64_t at = SPRING + 30 * TICKS_PER_MINUTE;
  return utc < at ? 630 : 660;
}

int far_west(std::uint64_t utc) { return utc < AUTUMN ? -600 : -660; }

// Every date near the changes and a spread of others: the cached offset
// gives what asking the zone for each date gives.
TEST(LocalTime, CachedOffsetsGiveTheZoneRulesOwnResult) {
  const Zone zones[] = {{"constant", [](std::uint64_t) { return 345; }},
                        {"european", european},
                        {"half hours", half_hours},
                        {"far west", far_west}};
  std::vector<std::uint64_t> times;
  for (std::uint64_t change : {SPRING, SPRING + 30 * TICKS_PER_MINUTE, AUTUMN}) {
    for (std::int64_t step = -3000; step <= 3000; ++step) {
      const std::uint64_t at = change + static_cast<std::uint64_t>(step) * 60000000;  // 6 s
      times.push_back(at);
      times.push_back(at + 1);
      times.push_back(at - 1);
    }
  }
  for (std::uint64_t i = 0; i < 100000; ++i) times.push_back(mix(i) % LIMIT);
  for (std::uint64_t edge :
       {std::uint64_t{0}, std::uint64_t{1} << 41, LIMIT - 1, LIMIT - (std::uint64_t{1} << 41)}) {
    times.push_back(edge);
  }
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.name);
    fake::reset();
    fake::state().zone_rule = zone.rule;
    qz::ZoneCache cache;
    for (std::uint64_t filetime : times) {
      os::SystemTime cached, direct;
      const bool direct_ok = qz::filetime_to_local_time(filetime, direct);
      ASSERT_EQ(qz::filetime_to_local_time(cache, filetime, cached), direct_ok) << filetime;
      if (direct_ok) {
        ASSERT_TRUE(same(cached, direct)) << filetime;
      }
    }
  }
}

TEST(LocalTime, ZoneThatCannotConvertFallsBackForEveryDate) {
  fake::reset();
  fake::state().zone_rule = [](std::uint64_t) { return 120; };
  fake::state().utc_offset_minutes = -300;
  fake::state().tz_conversion_fails = true;
  qz::ZoneCache cache;
  for (std::uint64_t i = 0; i < 1000; ++i) {
    const std::uint64_t filetime = SPRING + i * 7919 * TICKS_PER_MINUTE;
    os::SystemTime cached, direct;
    ASSERT_TRUE(qz::filetime_to_local_time(filetime, direct));
    ASSERT_TRUE(qz::filetime_to_local_time(cache, filetime, cached));
    ASSERT_TRUE(same(cached, direct)) << filetime;
  }
}

}  // namespace
