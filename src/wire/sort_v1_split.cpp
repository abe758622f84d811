// A round's splitting in the re-sort by path: only the groups still equal
// are sorted, each by the units just read, and every stretch of equal keys
// becomes a group of its own. A large group is split in place by a byte of
// its keys at a time, a small one sorted beside its keys.
#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/cpu.h"
#include "wire/sort_v1_internal.h"

namespace qz::path_sort {

namespace {

// How many records on a sort reading a key fetches another's.
constexpr std::ptrdiff_t GATHER_AHEAD = 16;

// Records a group sorts beside their keys: 32 KiB of a thread's stack.
constexpr std::size_t GATHERED = 2048;

struct Keyed {
  std::uint64_t key;
  std::uint32_t record;
};

// The bits in which the keys of [first, last) differ from the first's.
std::uint64_t differing_bits(const std::uint64_t* key, const std::uint32_t* first,
                             const std::uint32_t* last) {
  const std::uint64_t head = key[*first];
  std::uint64_t differ = 0;
  for (const std::uint32_t* p = first + 1; p != last; ++p) {
    if (last - p > GATHER_AHEAD) prefetch(&key[p[GATHER_AHEAD]]);
    differ |= key[*p] ^ head;
  }
  return differ;
}

// Puts the records of [first, last) in order of the byte of their keys at
// `shift`, in place, each record swapped straight to its byte's stretch;
// stretch d then runs from begin[d] to begin[d + 1].
void spread_by_byte(const std::uint64_t* key, std::uint32_t* first, std::uint32_t* last, int shift,
                    std::uint32_t (&begin)[257]) {
  const auto digit = [key, shift](std::uint32_t record) {
    return static_cast<std::uint32_t>(key[record] >> shift) & 0xFF;
  };
  for (const std::uint32_t* p = first; p != last; ++p) ++begin[digit(*p) + 1];
  for (int d = 1; d <= 256; ++d) begin[d] += begin[d - 1];
  std::uint32_t next[256];
  std::copy(begin, begin + 256, next);
  for (int d = 0; d < 256; ++d) {
    while (next[d] < begin[d + 1]) {
      std::uint32_t record = first[next[d]];
      for (std::uint32_t to = digit(record); to != static_cast<std::uint32_t>(d);
           to = digit(record)) {
        std::swap(record, first[next[to]++]);
      }
      first[next[d]++] = record;
    }
  }
}

}  // namespace

// Sorts each open group by the units just read and keeps the parts that
// are still equal; a part whose strings have ended is equal for good and
// keeps the received order. Groups are the stretches of order_ between
// set bits of starts_; open_groups_ marks where the open ones begin.
// False once no group is open. Each thread's part is a run of whole
// groups, fixed before any group is split. While the list is still one
// group it is split by counting instead, and then the units all its
// strings share are skipped.
bool PathSort::split_groups() {
  bool open = false;
  if (starts_.next_set(1, count_) == count_ && split_whole_list(open)) {
    if (open && starts_.next_set(1, count_) == count_) skip_shared_units();
    return open;
  }
  std::atomic<bool> any_open{false};
  crew_.run(plan_parts(), [&](std::uint32_t part) {
    bool open = false;
    const std::uint32_t last = part_begins_[part + 1];
    for (std::uint32_t begin = part_begins_[part]; begin < last;) {
      const std::uint32_t end = starts_.next_set(begin + 1, count_);
      open |= split_group(begin, end);
      begin = open_groups_.next_set(end, count_);
    }
    if (open) any_open.store(true, std::memory_order_relaxed);
  });
  return any_open.load(std::memory_order_relaxed);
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

// Inline: split_groups calls it for every open group.
inline bool PathSort::split_group(std::uint32_t begin, std::uint32_t end) {
  open_groups_.clear(begin);
  bool any_open = false;
  sort_by_key(order_.data() + begin, order_.data() + end, any_open);
  return any_open;
}

// Sorts records by their keys and hands on each stretch of equal keys,
// in order. A group larger than fits beside its keys on the stack is
// split in place by the eight bits below its keys' highest differing
// bit, each part in turn, until the parts are small enough.
inline void PathSort::sort_by_key(std::uint32_t* first, std::uint32_t* last, bool& any_open) {
  const auto size = static_cast<std::size_t>(last - first);
  if (size <= GATHERED) {
    sort_gathered(first, size, any_open);
    return;
  }
  // Records of one folder read the same units for many rounds.
  const std::uint64_t differ = differing_bits(key_.data(), first, last);
  if (differ == 0) {
    found_part(first, size, any_open);
    return;
  }
  const int top = 63 - __builtin_clzll(differ);
  std::uint32_t begin[257] = {};
  spread_by_byte(key_.data(), first, last, top < 7 ? 0 : top - 7, begin);
  for (int d = 0; d < 256; ++d) {
    if (begin[d + 1] > begin[d]) sort_by_key(first + begin[d], first + begin[d + 1], any_open);
  }
}

// Apart from sort_by_key, so that each level of its splitting holds two
// small tables on the stack and only the last level this one. The keys,
// read once beside their records, also show where the stretches end.
__attribute__((noinline)) void PathSort::sort_gathered(std::uint32_t* first, std::size_t size,
                                                       bool& any_open) {
  Keyed keyed[GATHERED];
  std::uint64_t differ = 0;
  for (std::size_t n = 0; n < size; ++n) {
    if (n + GATHER_AHEAD < size) prefetch(&key_[first[n + GATHER_AHEAD]]);
    keyed[n] = Keyed{key_[first[n]], first[n]};
    differ |= keyed[n].key ^ keyed[0].key;
  }
  if (differ == 0) {
    found_part(first, size, any_open);
    return;
  }
  std::sort(keyed, keyed + size, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (std::size_t n = 0; n < size; ++n) first[n] = keyed[n].record;
  for (std::size_t part = 0; part < size;) {
    std::size_t part_end = part + 1;
    while (part_end < size && keyed[part_end].key == keyed[part].key) ++part_end;
    found_part(first + part, part_end - part, any_open);
    part = part_end;
  }
}

}  // namespace qz::path_sort
