// The re-sort by path's own parts, shared by its files (sort_v1*.cpp) and
// by nothing else: the bit sets of a round, the layout of a key, and the
// class whose steps those files define. What the hot loops of more than
// one of them call is inline here, so that each loop stays whole.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/wire_bytes.h"
#include "base/work_crew.h"
#include "wire/result_list_v1.h"

namespace qz::path_sort {

// Bits shared by the threads of a round: each is set and cleared alone,
// so that threads may change bits of one word side by side.
class Bits {
 public:
  explicit Bits(std::size_t size) : words_((size + 31) / 32) {}
  bool test(std::uint32_t i) const { return (word(i / 32) >> (i % 32)) & 1; }
  void set(std::uint32_t i) { words_[i / 32].fetch_or(1u << (i % 32), std::memory_order_relaxed); }
  void clear(std::uint32_t i) {
    words_[i / 32].fetch_and(~(1u << (i % 32)), std::memory_order_relaxed);
  }
  std::uint32_t word(std::size_t w) const { return words_[w].load(std::memory_order_relaxed); }
  std::size_t words() const { return words_.size(); }
  // The first set bit at or after i, or `none` when there is none.
  std::uint32_t next_set(std::uint32_t i, std::uint32_t none) const {
    std::size_t w = i / 32;
    if (w >= words_.size()) return none;
    std::uint32_t bits = word(w) & (~0u << (i % 32));
    while (bits == 0) {
      if (++w == words_.size()) return none;
      bits = word(w);
    }
    return static_cast<std::uint32_t>(32 * w + static_cast<unsigned>(__builtin_ctz(bits)));
  }

 private:
  std::vector<std::atomic<std::uint32_t>> words_;
};

// What the sort knows of a record, a byte each: a byte is written without
// a locked instruction, which would wait for every read in flight, and the
// records of a group, or of a part of a round's reading, are one thread's.
enum RecordState : std::uint8_t { OPEN = 1, IN_NAME = 2 };

// Records are read in runs of whole words of states, so that no two
// threads share one.
constexpr std::uint32_t STATES_A_WORD = 8;

// A cursor over the open records of [first, last), both multiples of
// STATES_A_WORD, eight states a step.
class OpenRecords {
 public:
  static constexpr std::uint32_t NONE = ~0u;
  OpenRecords(const std::uint8_t* states, std::uint32_t first, std::uint32_t last)
      : states_(states), next_(first), last_(last) {}
  std::uint32_t next() {
    while (open_ == 0) {
      if (next_ >= last_) return NONE;
      std::uint64_t word;
      std::memcpy(&word, states_ + next_, 8);
      open_ = word & 0x0101010101010101ull;
      next_ += STATES_A_WORD;
    }
    const auto at = next_ - STATES_A_WORD + static_cast<unsigned>(__builtin_ctzll(open_)) / 8;
    open_ &= open_ - 1;
    return at;
  }

 private:
  const std::uint8_t* states_;
  std::uint32_t next_, last_;
  std::uint64_t open_ = 0;
};

// Each thread of the crew takes a few parts of a round, for balance.
constexpr std::uint32_t PARTS_PER_THREAD = 16;

// The units each round reads of every open record fill a key's high bits;
// the low bits left, eight or more, keep in their lowest bit whether the
// record's string has ended and above it the length of its path once the
// path has ended. A path as long as they can hold, or longer, is counted
// again for each round in its name. Neither changes the order of records
// alike so far: their strings, terminators included, are the same.
constexpr unsigned units_a_round(unsigned width) {
  return width == 5 ? 10 : width == 6 ? 9 : width == 8 ? 7 : 48 / width;
}
constexpr unsigned length_bits(unsigned width) { return 64 - width * units_a_round(width); }
constexpr std::uint64_t length_mask(unsigned width) {
  return (std::uint64_t{1} << (length_bits(width) - 1)) - 1;
}
constexpr std::uint64_t KEY_ENDED = 1;

// Where part `part` of `parts` begins among `size` things.
inline std::uint32_t part_of(std::uint32_t size, std::uint32_t part, std::uint32_t parts) {
  return static_cast<std::uint32_t>(std::uint64_t{size} * part / parts);
}

// Lowers `shared` to `value` when that is less, against other threads.
template <typename T>
void lower_to(std::atomic<T>& shared, T value) {
  T kept = shared.load(std::memory_order_relaxed);
  while (value < kept && !shared.compare_exchange_weak(kept, value, std::memory_order_relaxed)) {
  }
}

// Where a record stands in its string as it reads its next units.
struct Reading {
  std::uint64_t read;  // units of its string read so far
  std::uint64_t path;  // the length of its path, once it reads its name
  bool in_name;        // its path has ended
  bool ended;          // its name has ended too
};

struct Slot;  // sort_v1_whole_list.cpp

class PathSort {
 public:
  PathSort(const ResultListV1& list, WorkCrew& crew);
  std::vector<std::uint32_t> run();

 private:
  // sort_v1_keys.cpp: the unit width, once before the first round.
  void choose_width();
  bool texts_share_parity(std::uint32_t& lowest);
  unsigned units_from(std::uint32_t from, std::uint32_t (&low_bytes)[8]);
  unsigned rank_codes(const std::uint32_t (&low_bytes)[8]);

  // sort_v1_read.cpp: a round's reading.
  void read_next_units();
  template <unsigned Width>
  void read_units(std::uint32_t first, std::uint32_t last);
  template <unsigned Width>
  void fetch_ahead(std::uint32_t i, std::uint64_t read) const;
  template <unsigned Width>
  void read_record(std::uint32_t i);

  // sort_v1_word.h: a round's units of one record, coded as a key holds them.
  template <unsigned Width>
  std::uint64_t next_word(const ItemV1& item, Reading& at) const;
  template <unsigned Width>
  bool word_inside(std::uint64_t from, std::uint64_t& word) const;
  template <unsigned Width>
  std::uint64_t word_across(const ItemV1& item, Reading& at) const;
  template <unsigned Width>
  unsigned code(char16_t unit) const;
  template <unsigned Width>
  Reading reading_of(std::uint32_t i, const ItemV1& item) const;

  // sort_v1_split.cpp: a round's splitting of the open groups.
  bool split_groups();
  std::uint32_t plan_parts();
  void split_group(std::uint32_t begin, std::uint32_t end, std::uint32_t ahead,
                   std::uint32_t& open);

  // sort_v1_whole_list.cpp: the split while the whole list is one group.
  bool split_whole_list(std::uint32_t& open);
  bool count_keys(std::vector<Slot>& slots, std::uint32_t parts);
  void place_records(std::vector<Slot>& slots, std::uint32_t parts);

  // sort_v1_skip.cpp: the units every string shares.
  void skip_shared_units();
  std::vector<char16_t> shared_pattern(std::uint64_t first) const;

  // A stretch of records of equal keys, in its place in order_, becomes a
  // group of its own: open while it has two records or more whose strings
  // go on; else closed for good, in the order received. Inline here for
  // the sorts of sort_v1_split.cpp, which found a part for every stretch.
  // Only an open group's bounds are marked in starts_: nothing looks
  // inside a closed one again.
  // `open` counts the records of the open groups found.
  void found_part(std::uint32_t* part, std::size_t size, std::uint32_t& open) {
    const auto at = static_cast<std::uint32_t>(part - order_.data());
    if (size > 1 && (key_[*part] & KEY_ENDED) == 0) {
      open += static_cast<std::uint32_t>(size);
      starts_.set(at);
      starts_.set(at + static_cast<std::uint32_t>(size));
      open_groups_.set(at);
      return;
    }
    if (size > 1) std::sort(part, part + size);
    // Nothing reads a decided record's state but OPEN: a plain store, which
    // need not wait for the state's line as a change of one bit would.
    for (std::size_t n = 0; n < size; ++n) state_[part[n]] = 0;
  }

  // The unit at a text's place, 0 past the message's end.
  char16_t unit_at(std::uint64_t at) const {
    return at + 2 <= list_.size ? load_unit(list_.data + at) : 0;
  }

  // Units from a place to the message's end.
  std::uint64_t units_left(std::uint64_t at) const {
    return at < list_.size ? (list_.size - at) / 2 : std::uint64_t{0};
  }

  // Units every open record has read of its string before this round.
  std::uint64_t units_read(unsigned units_a_round) const {
    return start_ + std::uint64_t{units_a_round} * round_;
  }

  // Where a record reads unit `read` of its string: in its path, or, once
  // in its name, `path` + 1 units earlier in the name. Past the message's
  // end when no such unit lies inside it.
  static std::uint64_t place_of(const ItemV1& item, bool in_name, std::uint64_t path,
                                std::uint64_t read) {
    return in_name ? std::uint64_t{item.name_offset} + 2 * (read - path - 1)
                   : std::uint64_t{item.path_offset} + 2 * read;
  }

  // The length of the path of a record that reads its name: as its key
  // keeps it in the bits of `mask`, or counted again when too long for them.
  std::uint64_t path_length(std::uint32_t i, const ItemV1& item, std::uint64_t mask) const {
    const std::uint64_t kept = (key_[i] >> 1) & mask;
    if (kept < mask) return kept;
    const std::uint32_t at = item.path_offset;
    return terminated_length(list_.data + at, at < list_.size ? (list_.size - at) / 2 : 0);
  }

  const ResultListV1& list_;
  WorkCrew& crew_;
  const std::uint32_t count_;
  std::uint32_t round_ = 0;
  std::uint64_t start_ = 0;                 // units every string shares, skipped
  unsigned unit_width_ = 16;                // bits a unit takes in a key
  std::uint8_t code_[256] = {};             // a narrow list's code of each unit
  std::vector<std::uint32_t> order_;        // record indices, groups contiguous
  std::vector<std::uint64_t> key_;          // by record: this round's units, its path's length
  std::vector<std::uint8_t> state_;         // by record: its RecordState bits
  Bits starts_;                             // by place in order_: where open groups begin and end
  Bits open_groups_;                        // by place in order_: an open group begins there
  std::vector<std::uint32_t> part_begins_;  // where each thread's groups begin
};

}  // namespace qz::path_sort
