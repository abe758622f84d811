// FILETIMEs to calendar fields, in UTC and in the local zone.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "platform/os.h"

namespace qz {

// Local offsets already asked of the zone rules, by stretch of 2^40 ticks
// (about 30.5 hours) of UTC time: 8192 stretches cover 28 years.
struct ZoneCache {
  static constexpr std::uint32_t ENTRIES = 8192;
  static constexpr std::int32_t MIXED = INT32_MIN;  // the offset changes within
  struct Entry {
    std::uint32_t stretch = ~0u;     // ~0: unused
    std::int32_t offset_ms = MIXED;  // local minus UTC
  };
  std::unique_ptr<Entry[]> entries;  // allocated with the first local date
};

// What formatting dates learns as a run goes on: the locale's date order
// (-1 until asked) and the zone offsets already asked. A thread that
// formats dates of its own has its own.
struct DateMemo {
  int order = -1;
  ZoneCache zones;
};

// Allocates the cache's entries now, rather than with the first local date.
void reserve_zone_cache(ZoneCache& cache);

// The calendar fields of a FILETIME exactly as the system computes them;
// false from 2^63 on, as there.
bool calendar_from_filetime(std::uint64_t filetime, os::SystemTime& out);

// The local time of a FILETIME by the zone rules for that date, or by the
// offset in force now when the rules cannot convert it.
bool filetime_to_local_time(std::uint64_t filetime, os::SystemTime& local);

// The same result, with the zone rules asked once per stretch of the cache
// instead of once per date.
bool filetime_to_local_time(ZoneCache& cache, std::uint64_t filetime, os::SystemTime& local);

}  // namespace qz
