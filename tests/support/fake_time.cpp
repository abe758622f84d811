// The test double's clock, calendar and time zone.
#include "fake_os.h"

namespace fake {
namespace {

constexpr std::int64_t TICKS_PER_MS = 10000;
constexpr std::int64_t TICKS_PER_MINUTE = 60 * 1000 * TICKS_PER_MS;
constexpr std::int64_t MS_PER_DAY = 86400000;
// filetime_to_system_time and shift refuse this value and anything above it, so whatever they
// accept reads the same as a signed 64-bit number.
constexpr std::uint64_t FILETIME_LIMIT = std::uint64_t{1} << 63;
constexpr std::int64_t DAYS_1601_TO_1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // Counts years from March, so that a leap day comes last in its year and shifts no other month.
  // January 1970 becomes month 10 of year 1969.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 era is 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Rounds down for negative z as well, which keeps doe within 0 to 146096; plain division would
  // round towards zero.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before the division by 365, so that the last day of a leap year stays
  // in its year: doe 146096 becomes 145999, which gives 399 and not 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : DAYS[m - 1];
}

bool to_filetime(const os::SystemTime& t, std::uint64_t& filetime) {
  // The month is checked before days_in_month uses it as an index. The year limit keeps the last
  // accepted day below FILETIME_LIMIT once it is in ticks. day_of_week is not looked at.
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > days_in_month(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59 || t.milliseconds < 0 ||
      t.milliseconds > 999) {
    return false;
  }
  const std::int64_t days = days_from_civil(t.year, t.month, t.day) + DAYS_1601_TO_1970;
  const std::int64_t ms =
      days * MS_PER_DAY + ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.milliseconds;
  filetime = static_cast<std::uint64_t>(ms * TICKS_PER_MS);
  return true;
}

// Adds a zone offset, failing outside the range a FILETIME can convert.
bool shift(std::uint64_t filetime, int minutes, std::uint64_t& shifted) {
  const std::int64_t value = static_cast<std::int64_t>(filetime) + minutes * TICKS_PER_MINUTE;
  if (value < 0) return false;
  shifted = static_cast<std::uint64_t>(value);
  return shifted < FILETIME_LIMIT;
}

}  // namespace
}  // namespace fake

namespace os {

bool filetime_to_system_time(std::uint64_t filetime, SystemTime& out) {
  if (filetime >= fake::FILETIME_LIMIT) return false;
  const std::int64_t ms = static_cast<std::int64_t>(filetime) / fake::TICKS_PER_MS;
  const std::int64_t days = ms / fake::MS_PER_DAY;
  const std::int64_t in_day = ms % fake::MS_PER_DAY;
  fake::civil_from_days(days - fake::DAYS_1601_TO_1970, out.year, out.month, out.day);
  out.day_of_week = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  out.hour = static_cast<int>(in_day / 3600000);
  out.minute = static_cast<int>(in_day / 60000 % 60);
  out.second = static_cast<int>(in_day / 1000 % 60);
  out.milliseconds = static_cast<int>(in_day % 1000);
  return true;
}

bool system_time_to_local(const SystemTime& utc, SystemTime& local) {
  const auto& s = fake::state();
  std::uint64_t filetime = 0, shifted = 0;
  if (s.tz_conversion_fails || !fake::to_filetime(utc, filetime)) return false;
  // A rule is asked with the UTC time, so its offset may change with the date; without one the
  // fixed offset serves.
  const int offset = s.zone_rule ? s.zone_rule(filetime) : s.utc_offset_minutes;
  // local is written only when the shifted time is in range: 00:30 on 1601-01-01 with an offset of
  // -60 comes to minus 30 minutes and fails.
  return fake::shift(filetime, offset, shifted) && filetime_to_system_time(shifted, local);
}

bool filetime_to_local_filetime(std::uint64_t filetime, std::uint64_t& local) {
  const auto& s = fake::state();
  // Works from the fixed offset even when a zone_rule is set, so the two conversions can differ
  // for the same time.
  if (s.local_filetime_fails) return false;
  // The system subtracts the bias without any range check.
  local = filetime + static_cast<std::uint64_t>(s.utc_offset_minutes * fake::TICKS_PER_MINUTE);
  return true;
}

bool locale_date_order(char16_t& first) {
  auto& s = fake::state();
  // Counted before the outcome is known, so a failed query counts too.
  ++s.locale_queries;
  if (!s.locale_date_order) return false;
  first = *s.locale_date_order;
  return true;
}

std::uint32_t tick_count() { return fake::state().ticks; }

void sleep_ms(std::uint32_t ms) {
  auto& s = fake::state();
  s.sleeps.push_back(ms);
  // No real time passes; moving the clock also wakes the threads in a monitor wait.
  fake::advance_clock(ms);
}

}  // namespace os
