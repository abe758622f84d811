// A round's reading in the re-sort by path: each round reads a few units
// of every undecided record, as many as fit in a 64-bit key beside the
// length of its path, and codes them into the key. The records are read in
// the order they lie in the message, which the memory can stream; their
// texts are fetched ahead. Everything the loop calls is inline, here or in
// sort_v1_internal.h, and instantiated for each unit width.
#include <algorithm>

#include "platform/cpu.h"
#include "wire/sort_v1_internal.h"

namespace qz::path_sort {

namespace {

// How many records on a record's reading fetches another's text.
constexpr std::uint32_t READ_AHEAD = 16;

}  // namespace

// Where a record stands in its string as it reads its next units.
struct Reading {
  std::uint64_t read;  // units of its string read so far
  std::uint64_t path;  // the length of its path, once it reads its name
  std::uint64_t low;   // its key's low bits: the length of its path, when known
  bool in_name;        // its path has ended
  bool ended;          // its name has ended too
};

// A unit as a key holds it: its code in a narrow list, else folded.
template <unsigned Width>
inline unsigned PathSort::code(char16_t unit) const {
  if constexpr (Width <= 8) {
    return code_[unit & 0xFF];
  } else {
    return folded_unit(unit);
  }
}

// A record's next units of its string: its path, a 0 for the path's
// terminator, its name, then 0 for ever. Every open record has read the
// same number of units, units_a_round(Width) a round, so where it reads
// next follows from the round and, in its name, the length of its path.
template <unsigned Width>
inline void PathSort::read_record(std::uint32_t i) {
  const ItemV1 item = item_v1(list_, i);
  const bool in_name = in_name_.test(i);
  Reading at{units_read(units_a_round(Width)),
             in_name ? path_length(i, item, length_mask(Width)) : 0, key_[i] & length_mask(Width),
             in_name, ended_.test(i)};
  // Most rounds read inside one text, away from its end and the message's.
  const std::uint64_t from = place_of(item, at.in_name, at.path, at.read);
  if (!at.ended && read_inside<Width>(i, from, at.low)) return;
  read_across<Width>(i, item, at);
}

// Codes the units of a round that lie at `from` inside one text, `low`
// below them. False, the key unchanged, when they reach past the message's
// end or take in a terminator.
template <unsigned Width>
inline bool PathSort::read_inside(std::uint32_t i, std::uint64_t from, std::uint64_t low) {
  constexpr unsigned UNITS = units_a_round(Width), LENGTH = length_bits(Width);
  if (from + 2 * UNITS > list_.size) return false;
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
  if (zero) return false;
  key_[i] = (std::uint64_t{high} << (LOW * Width + LENGTH)) | (std::uint64_t{rest} << LENGTH) | low;
  return true;
}

// Codes a round's units one by one, across the end of the path, into the
// name, and past the name's end; marks where the record goes into its name
// and where its string ends.
template <unsigned Width>
inline void PathSort::read_across(std::uint32_t i, const ItemV1& item, Reading at) {
  std::uint64_t key = 0;
  for (unsigned n = 0; n < units_a_round(Width); ++n, ++at.read) {
    unsigned unit = 0;
    if (!at.in_name) {
      unit = unit_at(place_of(item, false, 0, at.read));
      if (unit == 0) {
        at.in_name = true;
        at.path = at.read;
        at.low = std::min<std::uint64_t>(at.path, length_mask(Width));
        in_name_.set(i);
      }
    } else if (!at.ended) {
      unit = unit_at(place_of(item, true, at.path, at.read));
      if (unit == 0) {
        at.ended = true;
        ended_.set(i);
      }
    }
    key = (key << Width) | code<Width>(static_cast<char16_t>(unit));
  }
  key_[i] = (key << length_bits(Width)) | at.low;
}

// Fetches the place where open record i reads this round, `read` units
// into its string. A path too long for its key to keep has its name's
// place left unfetched.
template <unsigned Width>
inline void PathSort::fetch_ahead(std::uint32_t i, std::uint64_t read) const {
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
void PathSort::read_units(std::size_t first, std::size_t last) {
  const std::uint64_t read = units_read(units_a_round(Width));
  SetBits records(open_, first, last), ahead(open_, first, last);
  for (std::uint32_t n = 0; n < READ_AHEAD; ++n) fetch_ahead<Width>(ahead.next(), read);
  for (std::uint32_t i = records.next(); i != SetBits::NONE; i = records.next()) {
    fetch_ahead<Width>(ahead.next(), read);
    read_record<Width>(i);
  }
}

// The parts own whole words, so no two threads touch one record's bits.
void PathSort::read_next_units() {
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

}  // namespace qz::path_sort
