// A comparison sort of a million records reaches into the message for two
// texts on every comparison, a cache miss each, and spends seconds there.
// Here each record reads its own path, then its name, as one string (the
// path's terminator sorts before every unit, so path-then-name order is the
// order of these strings), three folded units a round. Every round reads
// the records still undecided in the order they lie in the message, which
// the memory can stream, and then sorts only within the groups that are
// still equal so far, by the units just read. Twelve bytes a record: its
// place in the order and its key.
#include "service/sort_v1.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "service/wire_bytes.h"
#include "service/work_crew.h"

namespace qz {

namespace {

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

// Each thread of the crew takes a few parts of a round, for balance.
constexpr std::uint32_t PARTS_PER_THREAD = 16;

// Units each round reads of every open record, kept in a key's top 48
// bits; its low 16 keep the length of the record's path once the path has
// ended (PATH_SATURATED and longer: the length is counted again).
constexpr int ROUND_UNITS = 3;
constexpr std::uint32_t PATH_SATURATED = 0xFFFF;

class PathSort {
 public:
  PathSort(const ResultListV1& list, WorkCrew& crew)
      : list_(list),
        crew_(crew),
        count_(list.items_in_bounds),
        order_(count_),
        key_(count_, 0),
        in_name_(count_),
        ended_(count_),
        open_(count_),
        starts_(count_ + 1) {
    for (std::uint32_t i = 0; i < count_; ++i) order_[i] = i;
    starts_.set(0);
    starts_.set(count_);
    if (count_ > 1) {
      for (std::uint32_t i = 0; i < count_; ++i) open_.set(i);
    }
  }

  std::vector<std::uint32_t> run() {
    bool open = count_ > 1;
    while (open) {
      read_next_units();
      ++round_;
      open = split_groups();
    }
    return std::move(order_);
  }

 private:
  // The unit at a text's place, 0 past the message's end.
  char16_t unit_at(std::uint64_t at) const {
    return at + 2 <= list_.size ? load_unit(list_.data + at) : 0;
  }

  std::uint64_t path_length(std::uint32_t i, const ItemV1& item) const {
    const auto kept = static_cast<std::uint32_t>(key_[i] & 0xFFFF);
    if (kept < PATH_SATURATED) return kept;
    const std::uint32_t at = item.path_offset;
    return terminated_length(list_.data + at, at < list_.size ? (list_.size - at) / 2 : 0);
  }

  // A record's next units of its string: its path, a 0 for the path's
  // terminator, its name, then 0 for ever. Every open record has read the
  // same number of units, ROUND_UNITS a round, so where it reads next
  // follows from the round and, in its name, the length of its path.
  void read_record(std::uint32_t i) {
    const ItemV1 item = item_v1(list_, i);
    std::uint64_t read = std::uint64_t{ROUND_UNITS} * round_;
    bool in_name = in_name_.test(i);
    bool ended = ended_.test(i);
    std::uint64_t path = in_name ? path_length(i, item) : 0;
    std::uint64_t low = key_[i] & 0xFFFF;
    std::uint64_t key = 0;
    for (int n = 0; n < ROUND_UNITS; ++n, ++read) {
      unsigned unit = 0;
      if (!in_name) {
        unit = unit_at(std::uint64_t{item.path_offset} + 2 * read);
        if (unit == 0) {
          in_name = true;
          path = read;
          low = std::min<std::uint64_t>(path, PATH_SATURATED);
          in_name_.set(i);
        }
      } else if (!ended) {
        unit = unit_at(std::uint64_t{item.name_offset} + 2 * (read - path - 1));
        if (unit == 0) {
          ended = true;
          ended_.set(i);
        }
      }
      key = (key << 16) | folded_unit(static_cast<char16_t>(unit));
    }
    key_[i] = (key << 16) | low;
  }

  // The records of open_'s words [first, last) read their next units.
  void read_units(std::size_t first, std::size_t last) {
    for (std::size_t w = first; w < last; ++w) {
      for (std::uint32_t bits = open_.word(w); bits != 0; bits &= bits - 1) {
        read_record(
            static_cast<std::uint32_t>(32 * w + static_cast<unsigned>(__builtin_ctz(bits))));
      }
    }
  }

  // The parts own whole words, so no two threads touch one record's bits.
  void read_next_units() {
    const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
    const std::size_t words = open_.words();
    crew_.run(parts, [&](std::uint32_t part) {
      read_units(words * part / parts, words * (part + 1) / parts);
    });
  }

  // Sorts each open group by the units just read and keeps the parts that
  // are still equal; a part whose strings have ended is equal for good and
  // keeps the received order. Groups are the stretches of order_ between
  // set bits of starts_; a group is open while its records are. False once
  // no group is open. Each thread's part is a run of whole groups, fixed
  // before any group is split.
  bool split_groups() {
    const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
    part_begins_.resize(parts + 1);
    for (std::uint32_t part = 0; part < parts; ++part) {
      const auto from = static_cast<std::uint32_t>(std::uint64_t{count_} * part / parts);
      part_begins_[part] = part == 0 ? 0 : starts_.next_set(from, count_);
    }
    part_begins_[parts] = count_;
    std::atomic<bool> any_open{false};
    crew_.run(parts, [&](std::uint32_t part) {
      bool open = false;
      for (std::uint32_t begin = part_begins_[part]; begin < part_begins_[part + 1];) {
        const std::uint32_t end = starts_.next_set(begin + 1, count_);
        if (open_.test(order_[begin])) open |= split_group(begin, end);
        begin = end;
      }
      if (open) any_open.store(true, std::memory_order_relaxed);
    });
    return any_open.load(std::memory_order_relaxed);
  }

  bool split_group(std::uint32_t begin, std::uint32_t end) {
    std::uint32_t* first = order_.data() + begin;
    std::uint32_t* last = order_.data() + end;
    sort_by_key(first, last);
    bool any_open = false;
    std::uint32_t* part = first;
    while (part != last) {
      const std::uint64_t key = key_[*part];
      std::uint32_t* part_end = part + 1;
      while (part_end != last && key_[*part_end] == key) ++part_end;
      starts_.set(static_cast<std::uint32_t>(part - order_.data()));
      if (part_end - part > 1 && !ended_.test(*part)) {
        any_open = true;
      } else {
        if (part_end - part > 1) std::sort(part, part_end);
        for (std::uint32_t* p = part; p != part_end; ++p) open_.clear(*p);
      }
      part = part_end;
    }
    return any_open;
  }

  void sort_by_key(std::uint32_t* first, std::uint32_t* last) {
    const std::uint64_t* key = key_.data();
    // Records of one folder read the same units for many rounds.
    const std::uint64_t head = key[*first];
    if (std::all_of(first + 1, last, [key, head](std::uint32_t i) { return key[i] == head; })) {
      return;
    }
    std::sort(first, last, [key](std::uint32_t a, std::uint32_t b) { return key[a] < key[b]; });
  }

  const ResultListV1& list_;
  WorkCrew& crew_;
  const std::uint32_t count_;
  std::uint32_t round_ = 0;
  std::vector<std::uint32_t> order_;        // record indices, groups contiguous
  std::vector<std::uint64_t> key_;          // by record: this round's units, its path's length
  std::vector<std::uint32_t> cursor_;       // by record: the next unit's offset
  Bits in_name_, ended_, open_;             // by record
  Bits starts_;                             // by place in order_: a group begins there
  std::vector<std::uint32_t> part_begins_;  // where each thread's groups begin
};

}  // namespace

std::vector<std::uint32_t> order_by_path(const ResultListV1& list, int helpers) {
  WorkCrew crew(list.items_in_bounds > 1 ? helpers : 0);
  return PathSort(list, crew).run();
}

}  // namespace qz
