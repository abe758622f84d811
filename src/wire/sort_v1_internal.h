// The re-sort by path's own parts, shared by its files (sort_v1*.cpp) and
// by nothing else: the bit sets of a round, the layout of a key, and the
// class whose steps those files define. What the hot loops of more than
// one of them call is inline here, so that each loop stays whole.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/result_list_v1.h"
#include "base/wire_bytes.h"
#include "base/work_crew.h"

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

// A cursor over the set bits of words [first, last) of a Bits.
class SetBits {
 public:
  static constexpr std::uint32_t NONE = ~0u;
  SetBits(const Bits& bits, std::size_t first, std::size_t last)
      : bits_(bits), word_(first), last_(last), left_(first < last ? bits.word(first) : 0) {}
  std::uint32_t next() {
    while (left_ == 0) {
      if (word_ + 1 >= last_) return NONE;
      left_ = bits_.word(++word_);
    }
    const auto at =
        static_cast<std::uint32_t>(32 * word_ + static_cast<unsigned>(__builtin_ctz(left_)));
    left_ &= left_ - 1;
    return at;
  }

 private:
  const Bits& bits_;
  std::size_t word_, last_;
  std::uint32_t left_;
};

// Each thread of the crew takes a few parts of a round, for balance.
constexpr std::uint32_t PARTS_PER_THREAD = 16;

// The units each round reads of every open record fill a key's high bits;
// the low bits left, eight or more, keep the length of the record's path
// once the path has ended. A path as long as they can hold, or longer, is
// counted again for each round in its name.
constexpr unsigned units_a_round(unsigned width) {
  return width == 5 ? 10 : width == 6 ? 9 : width == 8 ? 7 : 48 / width;
}
constexpr unsigned length_bits(unsigned width) { return 64 - width * units_a_round(width); }
constexpr std::uint64_t length_mask(unsigned width) {
  return (std::uint64_t{1} << length_bits(width)) - 1;
}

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

struct Reading;  // sort_v1_read.cpp
struct Slot;     // sort_v1_whole_list.cpp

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
  void read_units(std::size_t first, std::size_t last);
  template <unsigned Width>
  void fetch_ahead(std::uint32_t i, std::uint64_t read) const;
  template <unsigned Width>
  void read_record(std::uint32_t i);
  template <unsigned Width>
  bool read_inside(std::uint32_t i, std::uint64_t from, std::uint64_t low);
  template <unsigned Width>
  void read_across(std::uint32_t i, const ItemV1& item, Reading at);
  template <unsigned Width>
  unsigned code(char16_t unit) const;

  // sort_v1_split.cpp: a round's splitting of the open groups.
  bool split_groups();
  std::uint32_t plan_parts();
  bool split_group(std::uint32_t begin, std::uint32_t end);
  void sort_by_key(std::uint32_t* first, std::uint32_t* last, bool& any_open);
  void sort_gathered(std::uint32_t* first, std::size_t size, bool& any_open);

  // sort_v1_whole_list.cpp: the split while the whole list is one group.
  bool split_whole_list(bool& open);
  bool count_keys(std::vector<Slot>& slots, std::uint32_t parts);
  void place_records(std::vector<Slot>& slots, std::uint32_t parts);

  // sort_v1_skip.cpp: the units every string shares.
  void skip_shared_units();
  std::vector<char16_t> shared_pattern(std::uint64_t first) const;

  // A stretch of records of equal keys, in its place in order_, becomes a
  // group of its own: open while it has two records or more whose strings
  // go on; else closed for good, in the order received. Inline here for
  // the sorts of sort_v1_split.cpp, which found a part for every stretch.
  void found_part(std::uint32_t* part, std::size_t size, bool& any_open) {
    const auto at = static_cast<std::uint32_t>(part - order_.data());
    starts_.set(at);
    if (size > 1 && !ended_.test(*part)) {
      any_open = true;
      open_groups_.set(at);
      return;
    }
    if (size > 1) std::sort(part, part + size);
    for (std::size_t n = 0; n < size; ++n) open_.clear(part[n]);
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
    const std::uint64_t kept = key_[i] & mask;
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
  Bits in_name_, ended_, open_;             // by record
  Bits starts_;                             // by place in order_: a group begins there
  Bits open_groups_;                        // by place in order_: an open group begins there
  std::vector<std::uint32_t> part_begins_;  // where each thread's groups begin
};

}  // namespace qz::path_sort
