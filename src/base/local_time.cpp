// The system's conversions cost two calls and a look-up of the zone's rule
// for the year on every date; a million dates spend most of their time
// there. Here the calendar is computed directly, and the zone's offset is
// asked at both ends of a stretch of time: where the two agree, the offset
// holds for the whole stretch (a zone changes its offset at most twice a
// year, never twice within a day and a half), and every date in it is the
// UTC date moved by that offset. Dates in the few stretches where the
// offset changes go to the system one by one.
#include "base/local_time.h"

#include "base/wide_division.h"

namespace qz {

namespace {

constexpr std::uint64_t TICKS_PER_MS = 10000;
constexpr std::uint32_t MS_PER_DAY = 86400000;
constexpr std::uint64_t TICKS_PER_DAY = TICKS_PER_MS * MS_PER_DAY;
constexpr std::uint64_t FILETIME_LIMIT = std::uint64_t{1} << 63;
constexpr int STRETCH_SHIFT = 40;
constexpr std::uint64_t STRETCH_TICKS = std::uint64_t{1} << STRETCH_SHIFT;
// Dates this close to either end of the FILETIME range are converted by the
// system alone: a zone's offset could carry them out of it.
constexpr std::uint64_t EDGE_TICKS = std::uint64_t{1} << 42;

constexpr std::uint32_t DAYS_IN_400_YEARS = 146097;

bool is_leap(std::uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days before each month, in a common and in a leap year.
constexpr std::uint16_t kMonthStarts[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// The civil date of a day count by Neri and Schneider's Euclidean affine
// functions: a year that starts on 1 March (so that the leap day comes
// last), shifted far enough forward that every count stays unsigned; two
// divisions and a few products, no branch but the turn of the year.
void calendar_from_days(std::uint32_t days, os::SystemTime& out) {
  out.day_of_week = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  constexpr std::uint32_t SHIFT_CYCLES = 82;           // of 400 years
  constexpr std::uint32_t DAYS_1601_TO_1970 = 134774;
  constexpr std::uint32_t SHIFT_DAYS = 719468 + DAYS_IN_400_YEARS * SHIFT_CYCLES;
  const std::uint32_t n = days - DAYS_1601_TO_1970 + SHIFT_DAYS;
  const std::uint32_t n1 = 4 * n + 3;
  const std::uint32_t century = n1 / DAYS_IN_400_YEARS;
  const std::uint32_t n2 = (n1 % DAYS_IN_400_YEARS) / 4 * 4 + 3;
  const std::uint64_t p2 = std::uint64_t{2939745} * n2;
  const auto year_of_century = static_cast<std::uint32_t>(p2 >> 32);
  const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745 / 4;
  const std::uint32_t n3 = 2141 * day_of_year + 197913;
  const std::uint32_t month = n3 >> 16;
  const std::uint32_t day = (n3 & 0xFFFF) / 2141;
  const bool january_or_february = day_of_year >= 306;
  out.year = static_cast<int>(100 * century + year_of_century + january_or_february) -
             static_cast<int>(400 * SHIFT_CYCLES);
  out.month = static_cast<int>(january_or_february ? month - 12 : month);
  out.day = static_cast<int>(day + 1);
}

// The FILETIME of calendar fields the system produced, to the millisecond.
std::uint64_t filetime_from_calendar(const os::SystemTime& t) {
  const auto year = static_cast<std::uint32_t>(t.year) - 1601;
  std::uint32_t days = 365 * year + year / 4 - year / 100 + year / 400;
  days += kMonthStarts[is_leap(static_cast<std::uint32_t>(t.year)) ? 1 : 0][t.month - 1];
  days += static_cast<std::uint32_t>(t.day - 1);
  const std::uint32_t in_day =
      ((static_cast<std::uint32_t>(t.hour) * 60 + static_cast<std::uint32_t>(t.minute)) * 60 +
       static_cast<std::uint32_t>(t.second)) *
          1000 +
      static_cast<std::uint32_t>(t.milliseconds);
  return (static_cast<std::uint64_t>(days) * MS_PER_DAY + in_day) * TICKS_PER_MS;
}

// The offset the zone rules give at one instant, if they give one.
bool rule_offset(std::uint64_t filetime, std::int64_t& offset) {
  os::SystemTime utc, local;
  if (!os::filetime_to_system_time(filetime, utc) || !os::system_time_to_local(utc, local)) {
    return false;
  }
  const std::uint64_t whole_ms = filetime - filetime % TICKS_PER_MS;
  offset = static_cast<std::int64_t>(filetime_from_calendar(local) - whole_ms);
  return true;
}

// The offset over a whole stretch, MIXED when it is not one offset (or
// the rules give none).
std::int32_t stretch_offset(ZoneCache& cache, std::uint32_t stretch) {
  reserve_zone_cache(cache);
  ZoneCache::Entry& entry = cache.entries[stretch % ZoneCache::ENTRIES];
  if (entry.stretch == stretch) return entry.offset_ms;
  entry.stretch = stretch;
  entry.offset_ms = ZoneCache::MIXED;
  const std::uint64_t first = static_cast<std::uint64_t>(stretch) << STRETCH_SHIFT;
  std::int64_t at_first = 0, at_last = 0;
  constexpr std::int64_t LIMIT_TICKS = static_cast<std::int64_t>(INT32_MAX) * TICKS_PER_MS;
  if (rule_offset(first, at_first) && rule_offset(first + STRETCH_TICKS - 1, at_last) &&
      at_first == at_last && at_first > -LIMIT_TICKS && at_first < LIMIT_TICKS) {
    entry.offset_ms = static_cast<std::int32_t>(at_first / static_cast<std::int64_t>(TICKS_PER_MS));
  }
  return entry.offset_ms;
}

}  // namespace

bool calendar_from_filetime(std::uint64_t filetime, os::SystemTime& out) {
  if (filetime >= FILETIME_LIMIT) return false;
  const auto days = static_cast<std::uint32_t>(divide_by_ticks_per_day(filetime));
  std::uint32_t in_day = static_cast<std::uint32_t>(
      divide_by_ten_thousand(filetime - static_cast<std::uint64_t>(days) * TICKS_PER_DAY));
  calendar_from_days(days, out);
  out.milliseconds = static_cast<int>(in_day % 1000);
  in_day /= 1000;
  out.second = static_cast<int>(in_day % 60);
  in_day /= 60;
  out.minute = static_cast<int>(in_day % 60);
  out.hour = static_cast<int>(in_day / 60);
  return true;
}

bool filetime_to_local_time(std::uint64_t filetime, os::SystemTime& local) {
  os::SystemTime utc;
  if (os::filetime_to_system_time(filetime, utc) && os::system_time_to_local(utc, local)) {
    return true;
  }
  // The offset in force now, for dates the zone rules cannot convert.
  std::uint64_t local_filetime = 0;
  return os::filetime_to_local_filetime(filetime, local_filetime) &&
         os::filetime_to_system_time(local_filetime, local);
}

void reserve_zone_cache(ZoneCache& cache) {
  if (!cache.entries) cache.entries = std::make_unique<ZoneCache::Entry[]>(ZoneCache::ENTRIES);
}

bool filetime_to_local_time(ZoneCache& cache, std::uint64_t filetime, os::SystemTime& local) {
  if (filetime >= EDGE_TICKS && filetime < FILETIME_LIMIT - EDGE_TICKS) {
    const std::int32_t offset_ms =
        stretch_offset(cache, static_cast<std::uint32_t>(filetime >> STRETCH_SHIFT));
    if (offset_ms != ZoneCache::MIXED) {
      const std::int64_t offset = static_cast<std::int64_t>(offset_ms) * TICKS_PER_MS;
      return calendar_from_filetime(filetime + static_cast<std::uint64_t>(offset), local);
    }
  }
  return filetime_to_local_time(filetime, local);
}

}  // namespace qz
