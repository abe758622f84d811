// A round's splitting in the re-sort by path: only the groups still equal
// are sorted, each by the units just read (sort_v1_stretches.h), and every
// stretch of equal keys becomes a group of its own.
#include <algorithm>
#include <atomic>
#include <utility>

#include "wire/sort_v1_internal.h"
#include "wire/sort_v1_stretches.h"

namespace qz::path_sort {

// Sorts each open group by the units just read and keeps the parts that
// are still equal; a part whose strings have ended is equal for good and
// keeps the received order. Open groups are the stretches of order_ from
// a set bit of open_groups_ to the next set bit of starts_. False once no
// group is open. Each thread's part is a run of whole
// groups, fixed before any group is split. While the list is still one
// group it is split by counting instead, and then the units all its
// strings share are skipped.
bool PathSort::split_groups() {
  std::uint32_t open = 0;
  if (starts_.next_set(1, count_) == count_ && split_whole_list(open)) {
    if (open != 0 && starts_.next_set(1, count_) == count_) skip_shared_units();
    return open != 0;
  }
  std::atomic<std::uint32_t> all_open{0};
  crew_.run(plan_parts(), [&](std::uint32_t part) {
    std::uint32_t open = 0;
    const std::uint32_t last = part_begins_[part + 1];
    for (std::uint32_t begin = part_begins_[part]; begin < last;) {
      const std::uint32_t end = starts_.next_set(begin + 1, count_);
      split_group(begin, end, last, open);
      begin = open_groups_.next_set(end, count_);
    }
    all_open.fetch_add(open, std::memory_order_relaxed);
  });
  return all_open.load(std::memory_order_relaxed) != 0;
}

// Sets where each part of the open groups begins, at the first open group
// at or after an even share of order_, and gives the number of parts.
std::uint32_t PathSort::plan_parts() {
  const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
  part_begins_.resize(parts + 1);
  for (std::uint32_t part = 0; part < parts; ++part) {
    part_begins_[part] = open_groups_.next_set(part_of(count_, part, parts), count_);
  }
  part_begins_[parts] = count_;
  return parts;
}

// Sorts the group [begin, end) of order_ by the units just read; each
// stretch of equal keys becomes a group of its own. The keys up to
// `ahead`, where the thread's part ends, are fetched ahead. Inline:
// split_groups calls it for every open group.
inline void PathSort::split_group(std::uint32_t begin, std::uint32_t end, std::uint32_t ahead,
                                  std::uint32_t& open) {
  open_groups_.clear(begin);
  auto found = [&](std::uint32_t* part, std::size_t size) { found_part(part, size, open); };
  std::uint32_t* const order = order_.data();
  sort_by_keys(key_.data(), order + begin, order + end, order + ahead, found);
}

}  // namespace qz::path_sort
