// Sorting records by one 64-bit key each, in the re-sort by path: a round's
// split of the open groups by their keys (sort_v1_split.cpp) and a small
// group's rounds from its copy (sort_v1_finish.cpp). Each stretch of equal
// keys is handed on in order. A large stretch is split in place by a byte
// of its keys at a time, a small one sorted beside its keys.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/cpu.h"

namespace qz::path_sort {

namespace stretches {

// How many records on a sort reading a key fetches another's.
constexpr std::ptrdiff_t GATHER_AHEAD = 16;

// Records a group sorts beside their keys: 32 KiB of a thread's stack.
constexpr std::size_t GATHERED = 2048;

struct Keyed {
  std::uint64_t key;
  std::uint32_t record;
};

// The bits in which the keys of [first, last) differ from the first's.
inline std::uint64_t differing_bits(const std::uint64_t* key, const std::uint32_t* first,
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
inline void spread_by_byte(const std::uint64_t* key, std::uint32_t* first, std::uint32_t* last,
                           int shift, std::uint32_t (&begin)[257]) {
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

// Apart from sort_by_keys, so that each level of its splitting holds two
// small tables on the stack and only the last level this one. The keys,
// read once beside their records, also show where the stretches end. Most
// groups are smaller than GATHER_AHEAD: the keys fetched run on past the
// group, up to `ahead` records from `first`.
template <typename Found>
__attribute__((noinline)) void sort_gathered(const std::uint64_t* key, std::uint32_t* first,
                                             std::size_t size, std::size_t ahead, Found& found) {
  Keyed keyed[GATHERED];
  std::uint64_t differ = 0;
  for (std::size_t n = 0; n < size; ++n) {
    if (n + GATHER_AHEAD < ahead) prefetch(&key[first[n + GATHER_AHEAD]]);
    keyed[n] = Keyed{key[first[n]], first[n]};
    differ |= keyed[n].key ^ keyed[0].key;
  }
  if (differ == 0) {
    found(first, size);
    return;
  }
  std::sort(keyed, keyed + size, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (std::size_t n = 0; n < size; ++n) first[n] = keyed[n].record;
  for (std::size_t part = 0; part < size;) {
    std::size_t part_end = part + 1;
    while (part_end < size && keyed[part_end].key == keyed[part].key) ++part_end;
    found(first + part, part_end - part);
    part = part_end;
  }
}

}  // namespace stretches

// Sorts the records of [first, last) by key[record] and calls
// found(part, size) for each stretch of equal keys, in order. A group
// larger than fits beside its keys on the stack is split in place by the
// eight bits below its keys' highest differing bit, each part in turn,
// until the parts are small enough. The keys of the records up to `end`
// may be fetched ahead.
template <typename Found>
void sort_by_keys(const std::uint64_t* key, std::uint32_t* first, std::uint32_t* last,
                  const std::uint32_t* end, Found& found) {
  const auto size = static_cast<std::size_t>(last - first);
  if (size <= stretches::GATHERED) {
    stretches::sort_gathered(key, first, size, static_cast<std::size_t>(end - first), found);
    return;
  }
  // Records of one folder read the same units for many rounds.
  const std::uint64_t differ = stretches::differing_bits(key, first, last);
  if (differ == 0) {
    found(first, size);
    return;
  }
  const int top = 63 - __builtin_clzll(differ);
  std::uint32_t begin[257] = {};
  stretches::spread_by_byte(key, first, last, top < 7 ? 0 : top - 7, begin);
  for (int d = 0; d < 256; ++d) {
    if (begin[d + 1] > begin[d]) {
      sort_by_keys(key, first + begin[d], first + begin[d + 1], end, found);
    }
  }
}

}  // namespace qz::path_sort
