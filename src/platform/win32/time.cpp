// Time, time zone, locale date order, tick count and sleep.
#include <windows.h>

#include "platform/os.h"

namespace os {
namespace {

// FILETIME keeps the 64-bit value as two halves: 0x0000000100000002 gives low 2 and high 1.
FILETIME to_native(std::uint64_t value) {
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t from_native(const FILETIME& ft) {
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

SYSTEMTIME to_native(const SystemTime& t) {
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDayOfWeek = static_cast<WORD>(t.day_of_week);
  st.wDay = static_cast<WORD>(t.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  st.wMilliseconds = static_cast<WORD>(t.milliseconds);
  return st;
}

SystemTime from_native(const SYSTEMTIME& st) {
  // The values are placed by position, so this order must match the member order of SystemTime,
  // with the day of the week before the day.
  return SystemTime{st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
                    st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
}

}  // namespace

// out is written only on success; a value the system can't convert leaves it as it was.
bool filetime_to_system_time(std::uint64_t filetime, SystemTime& out) {
  const FILETIME ft = to_native(filetime);
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&ft, &st)) return false;
  out = from_native(st);
  return true;
}

bool system_time_to_local(const SystemTime& utc, SystemTime& local) {
  // The zone in force, read once per run: with no zone given, the system
  // reads it anew on every call, most of the cost of a million dates.
  static TIME_ZONE_INFORMATION zone;
  // If this read fails, each later call passes null and the system applies its active zone.
  static const bool zone_read = GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
  const SYSTEMTIME in = to_native(utc);
  SYSTEMTIME st;
  if (!SystemTimeToTzSpecificLocalTime(zone_read ? &zone : nullptr, &in, &st)) return false;
  local = from_native(st);
  return true;
}

// Applies the offset in force now, not the one in force at the given date, so a January time read
// in summer can differ from what system_time_to_local gives.
bool filetime_to_local_filetime(std::uint64_t filetime, std::uint64_t& local) {
  const FILETIME ft = to_native(filetime);
  FILETIME result;
  if (!FileTimeToLocalFileTime(&ft, &result)) return false;
  local = from_native(result);
  return true;
}

// The setting is one digit, so its first unit is enough: '0' is month first, '1' day first, '2'
// year first.
bool locale_date_order(char16_t& first) {
  wchar_t buffer[MAX_PATH] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, buffer, MAX_PATH) == 0) return false;
  first = static_cast<char16_t>(buffer[0]);
  return true;
}

// Wraps to 0 after about 49.7 days, so only unsigned differences are meaningful: from 0xFFFFFFF0
// to 0x10 is 32 ms.
std::uint32_t tick_count() { return GetTickCount(); }

void sleep_ms(std::uint32_t ms) { Sleep(ms); }

}  // namespace os
