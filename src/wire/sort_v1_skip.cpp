// Skipping the units every string shares in the re-sort by path. While
// every record's string is still the same, so are all their keys, the
// texts they read (path or name) and their paths' lengths: the units they
// all go on to share (one folder's path, say) are skipped, up to the first
// 0 and at most SKIPPED at a time. A list of one folder's files would
// otherwise read that folder's path round after round for nothing.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "wire/sort_v1_internal.h"

namespace qz::path_sort {

namespace {

constexpr std::uint64_t SKIPPED = 4096;  // shared units skipped at a time, at most

// How many of the first `limit` units at `units` are those of `pattern`:
// four units at a time while they are alike to the unit, then folded
// units one by one.
std::size_t alike_units(const std::byte* units, std::size_t limit,
                        const std::vector<char16_t>& pattern) {
  std::size_t same = 0;
  for (; same + 4 <= limit && std::memcmp(units + 2 * same, &pattern[same], 8) == 0;) {
    same += 4;
  }
  while (same < limit && folded_unit(load_unit(units + 2 * same)) == folded_unit(pattern[same])) {
    ++same;
  }
  return same;
}

}  // namespace

// The first record's units are the pattern; each record lowers the count
// shared to the units it has alike.
void PathSort::skip_shared_units() {
  const std::uint64_t from = units_read(units_a_round(unit_width_));
  const bool in_name = in_name_.test(0);
  const std::uint64_t path =
      in_name ? path_length(0, item_v1(list_, 0), length_mask(unit_width_)) : 0;
  const auto place = [&](std::uint32_t i) {
    return place_of(item_v1(list_, i), in_name, path, from);
  };
  const std::vector<char16_t> pattern = shared_pattern(place(0));
  std::atomic<std::size_t> shared{pattern.size()};
  const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
  crew_.run(parts, [&](std::uint32_t part) {
    std::size_t bound = shared.load(std::memory_order_relaxed);
    for (std::uint32_t i = part_of(count_, part, parts);
         i < part_of(count_, part + 1, parts) && bound > 0; ++i) {
      const std::uint64_t at = place(i);
      const auto limit = static_cast<std::size_t>(std::min<std::uint64_t>(bound, units_left(at)));
      bound = alike_units(list_.data + at, limit, pattern);
    }
    lower_to(shared, bound);
  });
  start_ += shared.load(std::memory_order_relaxed);
}

// The units at `first` up to the first 0, the message's end or SKIPPED.
std::vector<char16_t> PathSort::shared_pattern(std::uint64_t first) const {
  std::vector<char16_t> pattern;
  for (std::uint64_t n = 0; n < std::min<std::uint64_t>(units_left(first), SKIPPED); ++n) {
    const char16_t unit = load_unit(list_.data + first + 2 * n);
    if (unit == 0) break;
    pattern.push_back(unit);
  }
  return pattern;
}

}  // namespace qz::path_sort
