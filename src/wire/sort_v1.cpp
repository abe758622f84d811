// The local re-sort of a version-1 list by path: a radix sort that goes
// from the most significant digit down, where a digit is a 64-bit key
// packed with the next few units of a record's string, one digit a round.
//
// A comparison sort of a million records reaches into the message for two
// texts on every comparison, a cache miss each, and spends seconds there.
// Here each record reads its own path, then its name, as one string (the
// path's terminator sorts before every unit, so path-then-name order is the
// order of these strings). Before the first round sort_v1_keys.cpp chooses
// how few bits a unit needs. Each round then has every undecided record
// read its next units into its key (sort_v1_read.cpp) and sorts only within
// the groups still equal so far, by those keys (sort_v1_split.cpp, and
// sort_v1_whole_list.cpp while the list is one group); units that every
// string goes on to share are skipped (sort_v1_skip.cpp). A group whose
// strings have ended, or of a single record, is decided and reads no more.
// Twelve bytes a record: its place in the order and its key.
#include "wire/sort_v1.h"

#include <utility>

#include "wire/sort_v1_internal.h"
#include "base/work_crew.h"

namespace qz {

namespace path_sort {

PathSort::PathSort(const ResultListV1& list, WorkCrew& crew)
    : list_(list),
      crew_(crew),
      count_(list.items_in_bounds),
      order_(count_),
      key_(count_, 0),
      in_name_(count_),
      ended_(count_),
      open_(count_),
      starts_(count_ + 1),
      open_groups_(count_ + 1) {
  for (std::uint32_t i = 0; i < count_; ++i) order_[i] = i;
  starts_.set(0);
  starts_.set(count_);
  if (count_ > 1) {
    for (std::uint32_t i = 0; i < count_; ++i) open_.set(i);
    open_groups_.set(0);
  }
}

std::vector<std::uint32_t> PathSort::run() {
  bool open = count_ > 1;
  if (open) choose_width();
  while (open) {
    read_next_units();
    ++round_;
    open = split_groups();
  }
  return std::move(order_);
}

}  // namespace path_sort

std::vector<std::uint32_t> order_by_path(const ResultListV1& list, int helpers) {
  WorkCrew crew(list.items_in_bounds > 1 ? helpers : 0);
  return path_sort::PathSort(list, crew).run();
}

}  // namespace qz
