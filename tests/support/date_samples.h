// Shared by the native date tests and qz-date-check.exe: a spread of
// FILETIMEs and the field-by-field comparison of two SystemTimes.
#pragma once

#include <cstdint>

#include "platform/os.h"

namespace datetest {

// A well-mixed 64-bit value for each index.
inline std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

inline bool same(const os::SystemTime& a, const os::SystemTime& b) {
  return a.year == b.year && a.month == b.month && a.day_of_week == b.day_of_week &&
         a.day == b.day && a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
         a.milliseconds == b.milliseconds;
}

}  // namespace datetest
