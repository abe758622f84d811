// qz-date-check.exe: qz's own calendar and its cache of zone offsets against
// the system's conversions, date by date, in the time zone Wine is given.
// Prints the dates checked and any that differ; exit code 1 on a difference.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/local_time.h"
#include "date_samples.h"
#include "platform/os.h"

namespace {

constexpr std::uint64_t TICKS_PER_MINUTE = 600000000;
constexpr std::uint64_t LIMIT = std::uint64_t{1} << 63;
// 1970-01-01 and 2040-01-01.
constexpr std::uint64_t FROM_1970 = 116444736000000000ull;
constexpr std::uint64_t TO_2040 = 138534048000000000ull;

using datetest::mix;
using datetest::same;

int differences = 0;

void report(const char* what, std::uint64_t filetime, const os::SystemTime& ours,
            const os::SystemTime& system) {
  if (++differences > 20) return;
  std::printf(
      "%s differs at %llu: %04d-%02d-%02d %02d:%02d:%02d.%03d, system %04d-%02d-%02d "
      "%02d:%02d:%02d.%03d\n",
      what, static_cast<unsigned long long>(filetime), ours.year, ours.month, ours.day, ours.hour,
      ours.minute, ours.second, ours.milliseconds, system.year, system.month, system.day,
      system.hour, system.minute, system.second, system.milliseconds);
}

void check(qz::ZoneCache& cache, std::uint64_t filetime) {
  os::SystemTime ours, system;
  const bool system_utc = os::filetime_to_system_time(filetime, system);
  if (qz::calendar_from_filetime(filetime, ours) != system_utc) {
    report("UTC success", filetime, ours, system);
  } else if (system_utc && !same(ours, system)) {
    report("UTC", filetime, ours, system);
  }
  const bool system_local = qz::filetime_to_local_time(filetime, system);
  if (qz::filetime_to_local_time(cache, filetime, ours) != system_local) {
    report("local success", filetime, ours, system);
  } else if (system_local && !same(ours, system)) {
    report("local", filetime, ours, system);
  }
}

}  // namespace

int main() {
  qz::ZoneCache cache;
  std::uint64_t checked = 0;
  // Every hour and 7 seconds from 1970 to 2040 meets every change of
  // offset within the hour; the seconds around each are then walked.
  constexpr std::uint64_t STEP = 3607 * 10000000ull;
  os::SystemTime previous{}, now{};
  bool have_previous = false;
  for (std::uint64_t at = FROM_1970; at < TO_2040; at += STEP, ++checked) {
    check(cache, at);
    qz::filetime_to_local_time(at, now);
    const int minutes =
        ((now.hour * 60 + now.minute) - (previous.hour * 60 + previous.minute) + 1440) % 1440;
    if (have_previous && minutes != 60 && minutes != 61) {
      // An offset changed in the last step: every second around it.
      for (std::uint64_t t = at - STEP - TICKS_PER_MINUTE; t < at + TICKS_PER_MINUTE;
           t += 10000000, ++checked) {
        check(cache, t);
        check(cache, t + 9999);
      }
    }
    previous = now;
    have_previous = true;
  }
  for (std::uint64_t i = 0; i < 300000; ++i, ++checked) check(cache, mix(i) % LIMIT);
  for (std::uint64_t edge : {std::uint64_t{0}, std::uint64_t{1} << 42, LIMIT - 1,
                             LIMIT - (std::uint64_t{1} << 42) - 1}) {
    check(cache, edge);
    ++checked;
  }
  std::printf("%llu dates checked, %d differ\n", static_cast<unsigned long long>(checked),
              differences);
  return differences == 0 ? 0 : 1;
}
