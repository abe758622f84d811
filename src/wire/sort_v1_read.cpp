// A round's reading in the re-sort by path: each round reads a few units
// of every undecided record, as many as fit in a 64-bit key beside the
// length of its path, and codes them into the key (sort_v1_word.h). The
// records are read in the order they lie in the message, which the memory
// can stream; their texts are fetched ahead. Everything the loop calls is
// inline, here or in the headers, and instantiated for each unit width.
#include <algorithm>

#include "platform/cpu.h"
#include "wire/sort_v1_internal.h"
#include "wire/sort_v1_word.h"

namespace qz::path_sort {

namespace {

// How many records on a record's reading fetches another's text.
constexpr std::uint32_t READ_AHEAD = 16;

}  // namespace

// A record's next units of its string into its key, above the length of
// its path once the path has ended.
template <unsigned Width>
inline void PathSort::read_record(std::uint32_t i) {
  const ItemV1 item = item_v1(list_, i);
  Reading at = reading_of<Width>(i, item);
  const bool was_in_name = at.in_name;
  const std::uint64_t word = next_word<Width>(item, at);
  const std::uint64_t length = at.in_name ? std::min(at.path, length_mask(Width)) : 0;
  key_[i] = (word << length_bits(Width)) | (length << 1) | (at.ended ? KEY_ENDED : 0);
  if (at.in_name != was_in_name) state_[i] |= IN_NAME;
}

// Fetches the place where open record i reads this round, `read` units
// into its string. A path too long for its key to keep has its name's
// place left unfetched.
template <unsigned Width>
inline void PathSort::fetch_ahead(std::uint32_t i, std::uint64_t read) const {
  if (i == OpenRecords::NONE) return;
  const bool in_name = (state_[i] & IN_NAME) != 0;
  const std::uint64_t path = in_name ? (key_[i] >> 1) & length_mask(Width) : 0;
  if (in_name && (path >= length_mask(Width) || read <= path)) return;
  const std::uint64_t at = place_of(item_v1(list_, i), in_name, path, read);
  if (at < list_.size) prefetch(list_.data + at);
}

// The open records among records [first, last) read their next units.
// The texts lie too far apart for the processor to see a stream in them,
// so each record fetches where the open record READ_AHEAD on will read.
template <unsigned Width>
void PathSort::read_units(std::uint32_t first, std::uint32_t last) {
  const std::uint64_t read = units_read(units_a_round(Width));
  OpenRecords records(state_.data(), first, last), ahead(state_.data(), first, last);
  for (std::uint32_t n = 0; n < READ_AHEAD; ++n) fetch_ahead<Width>(ahead.next(), read);
  for (std::uint32_t i = records.next(); i != OpenRecords::NONE; i = records.next()) {
    fetch_ahead<Width>(ahead.next(), read);
    read_record<Width>(i);
  }
}

// The parts own whole words of states, so no two threads touch one.
void PathSort::read_next_units() {
  using Reader = void (PathSort::*)(std::uint32_t, std::uint32_t);
  const Reader read = unit_width_ == 5    ? &PathSort::read_units<5>
                      : unit_width_ == 6  ? &PathSort::read_units<6>
                      : unit_width_ == 8  ? &PathSort::read_units<8>
                      : unit_width_ == 12 ? &PathSort::read_units<12>
                                          : &PathSort::read_units<16>;
  const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
  const auto words = static_cast<std::uint32_t>(state_.size() / STATES_A_WORD);
  crew_.run(parts, [&](std::uint32_t part) {
    (this->*read)(STATES_A_WORD * part_of(words, part, parts),
                  STATES_A_WORD * part_of(words, part + 1, parts));
  });
}

}  // namespace qz::path_sort
