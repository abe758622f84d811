// The re-sort by path's split while the whole list is one group, as in the
// first round and for as long as every string agrees: it is split by
// counting on every thread. order_ is
// still the order received and can be written afresh: every thread counts
// the keys of its part's records, and then puts each record in its place,
// received order kept within a key. The sort of one group of all the
// records would leave the other threads idle.
#include <algorithm>
#include <atomic>

#include "wire/sort_v1_internal.h"

namespace qz::path_sort {

// A part's distinct keys while the whole list is split at once.
struct Slot {
  std::uint64_t key = 0;
  std::uint32_t count = 0;  // 0: the slot is free
  std::uint32_t place = 0;  // in order_, of the part's next record of this key
};

namespace {

// A part's table, at most half used, 16 KiB: the first round of a list of
// file paths meets a few hundred distinct keys at most, where short folder
// names let the first units of the folders below them into the key.
constexpr unsigned TABLE_BITS = 10;
constexpr std::uint32_t TABLE_SLOTS = 1u << TABLE_BITS;
// Fewer parts than a round's other steps: every record costs the same here.
constexpr std::uint32_t WHOLE_LIST_PARTS_PER_THREAD = 4;

Slot* find_slot(Slot* table, std::uint64_t key) {
  std::uint32_t at = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - TABLE_BITS));
  while (table[at].count != 0 && table[at].key != key) at = (at + 1) % TABLE_SLOTS;
  return &table[at];
}

// The distinct keys of all the parts' tables, in order.
std::vector<std::uint64_t> sorted_keys(const std::vector<Slot>& slots) {
  std::vector<std::uint64_t> keys;
  for (const Slot& slot : slots) {
    if (slot.count != 0) keys.push_back(slot.key);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Where each key's stretch of order_ begins, and past them all its end;
// each slot gets the place of its part's first record of its key, part by
// part, so that the received order holds.
std::vector<std::uint32_t> place_keys(std::vector<Slot>& slots) {
  const std::vector<std::uint64_t> keys = sorted_keys(slots);
  const auto bucket_of = [&keys](std::uint64_t key) {
    return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
  };
  std::vector<std::uint32_t> next(keys.size() + 1, 0);
  for (const Slot& slot : slots) {
    if (slot.count != 0) next[bucket_of(slot.key) + 1] += slot.count;
  }
  for (std::size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
  const std::vector<std::uint32_t> bucket_starts = next;
  for (Slot& slot : slots) {
    if (slot.count == 0) continue;
    std::uint32_t& place = next[bucket_of(slot.key)];
    slot.place = place;
    place += slot.count;
  }
  return bucket_starts;
}

}  // namespace

// False, and nothing changed, when a part meets more distinct keys than
// its table holds.
bool PathSort::split_whole_list(bool& open) {
  const std::uint32_t parts = crew_.threads() * WHOLE_LIST_PARTS_PER_THREAD;
  std::vector<Slot> slots(std::size_t{parts} * TABLE_SLOTS);
  if (!count_keys(slots, parts)) return false;
  const std::vector<std::uint32_t> bucket_starts = place_keys(slots);
  place_records(slots, parts);
  open_groups_.clear(0);
  for (std::size_t b = 0; b + 1 < bucket_starts.size(); ++b) {
    found_part(order_.data() + bucket_starts[b], bucket_starts[b + 1] - bucket_starts[b], open);
  }
  return true;
}

// Counts the records of each key in each part's table; false when a table
// would be more than half full.
bool PathSort::count_keys(std::vector<Slot>& slots, std::uint32_t parts) {
  std::atomic<bool> full{false};
  crew_.run(parts, [&](std::uint32_t part) {
    Slot* table = slots.data() + std::size_t{part} * TABLE_SLOTS;
    std::uint32_t used = 0;
    for (std::uint32_t i = part_of(count_, part, parts); i < part_of(count_, part + 1, parts);
         ++i) {
      Slot* slot = find_slot(table, key_[i]);
      if (slot->count == 0) {
        if (++used > TABLE_SLOTS / 2) {
          full.store(true, std::memory_order_relaxed);
          return;
        }
        slot->key = key_[i];
      }
      ++slot->count;
    }
  });
  return !full.load(std::memory_order_relaxed);
}

// Writes each part's records into order_ at their keys' places.
void PathSort::place_records(std::vector<Slot>& slots, std::uint32_t parts) {
  crew_.run(parts, [&](std::uint32_t part) {
    Slot* table = slots.data() + std::size_t{part} * TABLE_SLOTS;
    for (std::uint32_t i = part_of(count_, part, parts); i < part_of(count_, part + 1, parts);
         ++i) {
      order_[find_slot(table, key_[i])->place++] = i;
    }
  });
}

}  // namespace qz::path_sort
