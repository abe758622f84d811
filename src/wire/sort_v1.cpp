// A comparison sort of a million records reaches into the message for two
// texts on every comparison, a cache miss each, and spends seconds there.
// Here each record reads its own path, then its name, as one string (the
// path's terminator sorts before every unit, so path-then-name order is the
// order of these strings), a few folded units a round: as many as fit in a
// 64-bit key beside the length of its path. A list whose units all lie below
// 0x100 codes each folded unit by its rank among those the list holds, in as
// few bits as their number needs: nine units a round for up to 63 distinct
// ones, as most file names have. Wider lists take 12 or 16 bits a unit.
// Every round reads the records still undecided in the order they lie in
// the message, which the memory can stream, and then sorts only within the
// groups that are still equal so far, by the units just read.
// Twelve bytes a record: its place in the order and its key.
#include "wire/sort_v1.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "base/wire_bytes.h"
#include "base/work_crew.h"
#include "platform/cpu.h"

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

// How many records on a record's reading fetches another's text.
constexpr std::uint32_t READ_AHEAD = 16;

// How many records on a sort reading a key fetches another's.
constexpr std::ptrdiff_t GATHER_AHEAD = 16;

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

// Bits a unit takes in a key when `units` holds every unit of the texts
// or'ed and `codes` is the number of distinct folded units other than 0 of
// a list below 0x100: 5, 6 or 8 bits (ten, nine or seven units a round),
// else 12 or 16 (four or three).
unsigned width_of(unsigned units, unsigned codes) {
  if (units < 0x100) return codes < 32 ? 5 : codes < 64 ? 6 : 8;
  return units < 0x1000 ? 12 : 16;
}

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

  std::vector<std::uint32_t> run() {
    bool open = count_ > 1;
    if (open) choose_width();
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

  // One pass before the first round: the fewer bits a unit needs, the more
  // units a round reads. Every unit a round reads lies at or after the
  // lowest text offset; when every text in the message begins at an offset
  // of that one's parity, the units from there to the message's end, read
  // a word at a time, hold them all: or'ed, they bound the widest, and
  // their low bytes show which units a narrow list holds. Texts of both
  // parities keep the full width.
  void choose_width() {
    const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
    std::atomic<std::uint32_t> lowest{list_.size};
    std::atomic<std::uint32_t> parities{0};  // bit 0: a text at an even offset, bit 1: odd
    crew_.run(parts, [&](std::uint32_t part) {
      std::uint32_t low = list_.size;
      std::uint32_t seen = 0;
      for (std::uint32_t i = part_of(count_, part, parts); i < part_of(count_, part + 1, parts);
           ++i) {
        const ItemV1 item = item_v1(list_, i);
        for (const std::uint32_t at : {item.path_offset, item.name_offset}) {
          if (at >= list_.size) continue;
          low = std::min(low, at);
          seen |= 1u << (at & 1);
        }
      }
      parities.fetch_or(seen, std::memory_order_relaxed);
      std::uint32_t kept = lowest.load(std::memory_order_relaxed);
      while (low < kept && !lowest.compare_exchange_weak(kept, low, std::memory_order_relaxed)) {
      }
    });
    if (parities.load(std::memory_order_relaxed) == 3) return;
    const std::uint32_t from = lowest.load(std::memory_order_relaxed);
    const std::uint32_t units = (list_.size - from) / 2;
    std::atomic<unsigned> all{0};
    std::atomic<std::uint32_t> low_bytes[8] = {};  // of every unit, as a set
    crew_.run(parts, [&](std::uint32_t part) {
      const std::byte* place = list_.data + from + 2 * std::size_t{part_of(units, part, parts)};
      const std::byte* end = list_.data + from + 2 * std::size_t{part_of(units, part + 1, parts)};
      std::uint64_t words = 0;
      std::uint8_t seen[256] = {};
      for (; end - place >= 8; place += 8) {
        std::uint64_t word;
        std::memcpy(&word, place, 8);
        words |= word;
        seen[word & 0xFF] = 1;
        seen[(word >> 16) & 0xFF] = 1;
        seen[(word >> 32) & 0xFF] = 1;
        seen[(word >> 48) & 0xFF] = 1;
      }
      unsigned bits =
          static_cast<unsigned>((words | words >> 16 | words >> 32 | words >> 48) & 0xFFFF);
      for (; place < end; place += 2) {
        const char16_t unit = load_unit(place);
        bits |= unit;
        seen[unit & 0xFF] = 1;
      }
      all.fetch_or(bits, std::memory_order_relaxed);
      for (unsigned w = 0; w < 8; ++w) {
        std::uint32_t set = 0;
        for (unsigned b = 0; b < 32; ++b) set |= std::uint32_t{seen[32 * w + b]} << b;
        if (set != 0) low_bytes[w].fetch_or(set, std::memory_order_relaxed);
      }
    });
    const unsigned widest = all.load(std::memory_order_relaxed);
    // The codes keep the order of the folded units: a unit's code is one
    // more than the number of distinct folded units below it; 0 stays 0.
    bool folded[256] = {};
    for (unsigned unit = 1; unit < 256; ++unit) {
      if ((low_bytes[unit / 32].load(std::memory_order_relaxed) >> (unit % 32)) & 1) {
        folded[folded_unit(static_cast<char16_t>(unit))] = true;
      }
    }
    unsigned codes = 0;
    std::uint8_t rank[256] = {};
    for (unsigned unit = 1; unit < 256; ++unit) {
      if (folded[unit]) rank[unit] = static_cast<std::uint8_t>(++codes);
    }
    for (unsigned unit = 0; unit < 256; ++unit) {
      code_[unit] = rank[folded_unit(static_cast<char16_t>(unit))];
    }
    unit_width_ = width_of(widest, codes);
  }

  // Where part `part` of `parts` begins among `size` things.
  static std::uint32_t part_of(std::uint32_t size, std::uint32_t part, std::uint32_t parts) {
    return static_cast<std::uint32_t>(std::uint64_t{size} * part / parts);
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

  // A record's next units of its string: its path, a 0 for the path's
  // terminator, its name, then 0 for ever. Every open record has read the
  // same number of units, units_a_round(Width) a round, so where it reads
  // next follows from the round and, in its name, the length of its path.
  template <unsigned Width>
  void read_record(std::uint32_t i) {
    constexpr unsigned UNITS = units_a_round(Width), LENGTH = length_bits(Width);
    const ItemV1 item = item_v1(list_, i);
    std::uint64_t read = units_read(UNITS);
    bool in_name = in_name_.test(i);
    bool ended = ended_.test(i);
    std::uint64_t path = in_name ? path_length(i, item, length_mask(Width)) : 0;
    std::uint64_t low = key_[i] & length_mask(Width);
    // Most rounds read inside one text, away from its end and the message's.
    const std::uint64_t from = place_of(item, in_name, path, read);
    if (!ended && from + 2 * UNITS <= list_.size) {
      // In two halves of at most 32 bits: the 32-bit build has no 64-bit
      // shifts of its own.
      constexpr unsigned HIGH = UNITS / 2, LOW = UNITS - HIGH;
      std::uint32_t high = 0, rest = 0;
      bool zero = false;
      for (unsigned n = 0; n < UNITS; ++n) {
        const char16_t unit = load_unit(list_.data + from + 2 * n);
        zero |= unit == 0;
        if (n < HIGH) {
          high = (high << Width) | code<Width>(unit);
        } else {
          rest = (rest << Width) | code<Width>(unit);
        }
      }
      if (!zero) {
        key_[i] =
            (std::uint64_t{high} << (LOW * Width + LENGTH)) | (std::uint64_t{rest} << LENGTH) | low;
        return;
      }
    }
    std::uint64_t key = 0;
    for (unsigned n = 0; n < UNITS; ++n, ++read) {
      unsigned unit = 0;
      if (!in_name) {
        unit = unit_at(place_of(item, false, 0, read));
        if (unit == 0) {
          in_name = true;
          path = read;
          low = std::min<std::uint64_t>(path, length_mask(Width));
          in_name_.set(i);
        }
      } else if (!ended) {
        unit = unit_at(place_of(item, true, path, read));
        if (unit == 0) {
          ended = true;
          ended_.set(i);
        }
      }
      key = (key << Width) | code<Width>(static_cast<char16_t>(unit));
    }
    key_[i] = (key << LENGTH) | low;
  }

  // A unit as a key holds it: its code in a narrow list, else folded.
  template <unsigned Width>
  unsigned code(char16_t unit) const {
    if constexpr (Width <= 8) {
      return code_[unit & 0xFF];
    } else {
      return folded_unit(unit);
    }
  }

  // Fetches the place where open record i reads this round, `read` units
  // into its string. A path too long for its key to keep has its name's
  // place left unfetched.
  template <unsigned Width>
  void fetch_ahead(std::uint32_t i, std::uint64_t read) const {
    if (i == SetBits::NONE) return;
    const bool in_name = in_name_.test(i);
    const std::uint64_t path = in_name ? key_[i] & length_mask(Width) : 0;
    if (in_name && (path >= length_mask(Width) || read <= path)) return;
    const std::uint64_t at = place_of(item_v1(list_, i), in_name, path, read);
    if (at < list_.size) prefetch(list_.data + at);
  }

  // The open records of open_'s words [first, last) read their next units.
  // The texts lie too far apart for the processor to see a stream in them,
  // so each record fetches where the open record READ_AHEAD on will read.
  template <unsigned Width>
  void read_units(std::size_t first, std::size_t last) {
    const std::uint64_t read = units_read(units_a_round(Width));
    SetBits records(open_, first, last), ahead(open_, first, last);
    for (std::uint32_t n = 0; n < READ_AHEAD; ++n) fetch_ahead<Width>(ahead.next(), read);
    for (std::uint32_t i = records.next(); i != SetBits::NONE; i = records.next()) {
      fetch_ahead<Width>(ahead.next(), read);
      read_record<Width>(i);
    }
  }

  // The parts own whole words, so no two threads touch one record's bits.
  void read_next_units() {
    using Reader = void (PathSort::*)(std::size_t, std::size_t);
    const Reader read = unit_width_ == 5    ? &PathSort::read_units<5>
                        : unit_width_ == 6  ? &PathSort::read_units<6>
                        : unit_width_ == 8  ? &PathSort::read_units<8>
                        : unit_width_ == 12 ? &PathSort::read_units<12>
                                            : &PathSort::read_units<16>;
    const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
    const std::size_t words = open_.words();
    crew_.run(parts, [&](std::uint32_t part) {
      (this->*read)(words * part / parts, words * (part + 1) / parts);
    });
  }

  // Sorts each open group by the units just read and keeps the parts that
  // are still equal; a part whose strings have ended is equal for good and
  // keeps the received order. Groups are the stretches of order_ between
  // set bits of starts_; open_groups_ marks where the open ones begin.
  // False once no group is open. Each thread's part is a run of whole
  // groups, fixed before any group is split.
  bool split_groups() {
    bool open = false;
    if (starts_.next_set(1, count_) == count_ && split_whole_list(open)) {
      if (open && starts_.next_set(1, count_) == count_) skip_shared_units();
      return open;
    }
    const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
    part_begins_.resize(parts + 1);
    for (std::uint32_t part = 0; part < parts; ++part) {
      const auto from = static_cast<std::uint32_t>(std::uint64_t{count_} * part / parts);
      part_begins_[part] = open_groups_.next_set(from, count_);
    }
    part_begins_[parts] = count_;
    std::atomic<bool> any_open{false};
    crew_.run(parts, [&](std::uint32_t part) {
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

  // A part's distinct keys while the whole list is split at once.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t count = 0;  // 0: the slot is free
    std::uint32_t place = 0;  // in order_, of the part's next record of this key
  };
  // A part's table, at most half used, 16 KiB: the first round of a list of
  // file paths meets a few hundred distinct keys at most, where short folder
  // names let the first units of the folders below them into the key.
  static constexpr unsigned TABLE_BITS = 10;
  static constexpr std::uint32_t TABLE_SLOTS = 1u << TABLE_BITS;
  // Fewer parts than a round's other steps: every record costs the same here.
  static constexpr std::uint32_t WHOLE_LIST_PARTS_PER_THREAD = 4;

  static Slot* find_slot(Slot* table, std::uint64_t key) {
    std::uint32_t at =
        static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - TABLE_BITS));
    while (table[at].count != 0 && table[at].key != key) at = (at + 1) % TABLE_SLOTS;
    return &table[at];
  }

  // While the whole list is one group, order_ is still the order received
  // and can be written afresh: every thread counts the keys of its part's
  // records, and then puts each record in its place, received order kept
  // within a key. The sort of one group of all the records would leave the
  // other threads idle. False, and nothing changed, when a part meets more
  // distinct keys than its table holds.
  bool split_whole_list(bool& open) {
    const std::uint32_t parts = crew_.threads() * WHOLE_LIST_PARTS_PER_THREAD;
    std::vector<Slot> slots(std::size_t{parts} * TABLE_SLOTS);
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
    if (full.load(std::memory_order_relaxed)) return false;

    std::vector<std::uint64_t> keys;
    for (const Slot& slot : slots) {
      if (slot.count != 0) keys.push_back(slot.key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto bucket_of = [&keys](std::uint64_t key) {
      return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), key) -
                                      keys.begin());
    };
    std::vector<std::uint32_t> next(keys.size() + 1, 0);
    for (const Slot& slot : slots) {
      if (slot.count != 0) next[bucket_of(slot.key) + 1] += slot.count;
    }
    for (std::size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
    const std::vector<std::uint32_t> bucket_starts = next;
    for (Slot& slot : slots) {  // part by part, so the received order holds
      if (slot.count == 0) continue;
      std::uint32_t& place = next[bucket_of(slot.key)];
      slot.place = place;
      place += slot.count;
    }

    crew_.run(parts, [&](std::uint32_t part) {
      Slot* table = slots.data() + std::size_t{part} * TABLE_SLOTS;
      for (std::uint32_t i = part_of(count_, part, parts); i < part_of(count_, part + 1, parts);
           ++i) {
        order_[find_slot(table, key_[i])->place++] = i;
      }
    });

    open_groups_.clear(0);
    for (std::size_t b = 0; b < keys.size(); ++b) {
      found_part(order_.data() + bucket_starts[b], bucket_starts[b + 1] - bucket_starts[b], open);
    }
    return true;
  }

  // While every record's string is still the same, so are all their keys,
  // the texts they read (path or name) and their paths' lengths: the units
  // they all go on to share are skipped, up to the first 0 and at most
  // SKIPPED at a time. A list of one folder's files would otherwise read
  // that folder's path round after round for nothing. The first record's
  // units are the pattern; each record compares four units at a time while
  // they are alike to the unit, then folded units one by one.
  void skip_shared_units() {
    const std::uint64_t from = units_read(units_a_round(unit_width_));
    const bool in_name = in_name_.test(0);
    const std::uint64_t path =
        in_name ? path_length(0, item_v1(list_, 0), length_mask(unit_width_)) : 0;
    const auto place = [&](std::uint32_t i) {
      return place_of(item_v1(list_, i), in_name, path, from);
    };
    const auto units_at = [this](std::uint64_t at) {
      return at < list_.size ? (list_.size - at) / 2 : std::uint64_t{0};
    };
    std::vector<char16_t> pattern;
    const std::uint64_t first = place(0);
    for (std::uint64_t n = 0; n < std::min<std::uint64_t>(units_at(first), SKIPPED); ++n) {
      const char16_t unit = load_unit(list_.data + first + 2 * n);
      if (unit == 0) break;
      pattern.push_back(unit);
    }
    std::atomic<std::size_t> shared{pattern.size()};
    const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
    crew_.run(parts, [&](std::uint32_t part) {
      std::size_t bound = shared.load(std::memory_order_relaxed);
      for (std::uint32_t i = part_of(count_, part, parts);
           i < part_of(count_, part + 1, parts) && bound > 0; ++i) {
        const std::uint64_t at = place(i);
        const std::byte* units = list_.data + at;
        const auto limit = static_cast<std::size_t>(std::min<std::uint64_t>(bound, units_at(at)));
        std::size_t same = 0;
        for (; same + 4 <= limit && std::memcmp(units + 2 * same, &pattern[same], 8) == 0;) {
          same += 4;
        }
        while (same < limit &&
               folded_unit(load_unit(units + 2 * same)) == folded_unit(pattern[same])) {
          ++same;
        }
        bound = same;
      }
      std::size_t kept = shared.load(std::memory_order_relaxed);
      while (bound < kept &&
             !shared.compare_exchange_weak(kept, bound, std::memory_order_relaxed)) {
      }
    });
    start_ += shared.load(std::memory_order_relaxed);
  }

  bool split_group(std::uint32_t begin, std::uint32_t end) {
    open_groups_.clear(begin);
    bool any_open = false;
    sort_by_key(order_.data() + begin, order_.data() + end, any_open);
    return any_open;
  }

  // A stretch of records of equal keys, in its place in order_, becomes a
  // group of its own: open while it has two records or more whose strings
  // go on; else closed for good, in the order received.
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

  // Sorts records by their keys and hands on each stretch of equal keys,
  // in order. A group larger than fits beside its keys on the stack is
  // split in place by the eight bits below its keys' highest differing
  // bit, each part in turn, until the parts are small enough.
  void sort_by_key(std::uint32_t* first, std::uint32_t* last, bool& any_open) {
    const auto size = static_cast<std::size_t>(last - first);
    if (size <= GATHERED) {
      sort_gathered(first, size, any_open);
      return;
    }
    const std::uint64_t* key = key_.data();
    // Records of one folder read the same units for many rounds.
    const std::uint64_t head = key[*first];
    std::uint64_t differ = 0;
    for (const std::uint32_t* p = first + 1; p != last; ++p) {
      if (last - p > GATHER_AHEAD) prefetch(&key[p[GATHER_AHEAD]]);
      differ |= key[*p] ^ head;
    }
    if (differ == 0) {
      found_part(first, size, any_open);
      return;
    }
    const int top = 63 - __builtin_clzll(differ);
    const int shift = top < 7 ? 0 : top - 7;
    const auto digit = [key, shift](std::uint32_t record) {
      return static_cast<std::uint32_t>(key[record] >> shift) & 0xFF;
    };
    std::uint32_t begin[257] = {};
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
    for (int d = 0; d < 256; ++d) {
      if (begin[d + 1] > begin[d]) sort_by_key(first + begin[d], first + begin[d + 1], any_open);
    }
  }

  // Apart from sort_by_key, so that each level of its splitting holds two
  // small tables on the stack and only the last level this one. The keys,
  // read once beside their records, also show where the stretches end.
  __attribute__((noinline)) void sort_gathered(std::uint32_t* first, std::size_t size,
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

  struct Keyed {
    std::uint64_t key;
    std::uint32_t record;
  };
  // Records a group sorts beside their keys: 32 KiB of a thread's stack.
  static constexpr std::size_t GATHERED = 2048;
  static constexpr std::uint64_t SKIPPED = 4096;  // shared units skipped at a time, at most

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

}  // namespace

std::vector<std::uint32_t> order_by_path(const ResultListV1& list, int helpers) {
  WorkCrew crew(list.items_in_bounds > 1 ? helpers : 0);
  return PathSort(list, crew).run();
}

}  // namespace qz
