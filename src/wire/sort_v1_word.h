// The re-sort by path's coding of a record's next units into one word of a
// key: shared by a round's reading (sort_v1_read.cpp) and the copy a small
// group is finished from (sort_v1_finish.cpp), so that both code every unit
// alike. Inline, so that each loop that reads stays whole.
#pragma once

#include <algorithm>

#include "wire/sort_v1_internal.h"

namespace qz::path_sort {

// A unit as a key holds it: its code in a narrow list, else folded.
template <unsigned Width>
inline unsigned PathSort::code(char16_t unit) const {
  if constexpr (Width <= 8) {
    return code_[unit & 0xFF];
  } else {
    return folded_unit(unit);
  }
}

// Where open record i stands before this round: every open record has read
// the same number of units, so its place follows from the round and, in its
// name, the length of its path. (An open record's string goes on: one that
// has ended is decided with every record alike.)
template <unsigned Width>
inline Reading PathSort::reading_of(std::uint32_t i, const ItemV1& item) const {
  const bool in_name = (state_[i] & IN_NAME) != 0;
  return Reading{units_read(units_a_round(Width)),
                 in_name ? path_length(i, item, length_mask(Width)) : 0, in_name,
                 (key_[i] & KEY_ENDED) != 0};
}

// A record's next units_a_round(Width) units of its string, coded into the
// low bits of a word, the first unit highest: its path, a 0 for the path's
// terminator, its name, then 0 for ever. `at` moves past them.
template <unsigned Width>
inline std::uint64_t PathSort::next_word(const ItemV1& item, Reading& at) const {
  // Most words lie inside one text, away from its end and the message's.
  std::uint64_t word = 0;
  if (!at.ended && word_inside<Width>(place_of(item, at.in_name, at.path, at.read), word)) {
    at.read += units_a_round(Width);
    return word;
  }
  return word_across<Width>(item, at);
}

// The units at `from` coded into `word`; false when they reach past the
// message's end or take in a terminator.
template <unsigned Width>
inline bool PathSort::word_inside(std::uint64_t from, std::uint64_t& word) const {
  constexpr unsigned UNITS = units_a_round(Width);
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
  word = (std::uint64_t{high} << (LOW * Width)) | rest;
  return !zero;
}

// The units one by one, across the end of the path, into the name, and
// past the name's end; `at` marks where the record goes into its name and
// where its string ends.
template <unsigned Width>
inline std::uint64_t PathSort::word_across(const ItemV1& item, Reading& at) const {
  std::uint64_t word = 0;
  for (unsigned n = 0; n < units_a_round(Width); ++n, ++at.read) {
    unsigned unit = 0;
    if (!at.in_name) {
      unit = unit_at(place_of(item, false, 0, at.read));
      if (unit == 0) {
        at.in_name = true;
        at.path = at.read;
      }
    } else if (!at.ended) {
      unit = unit_at(place_of(item, true, at.path, at.read));
      at.ended = unit == 0;
    }
    word = (word << Width) | code<Width>(static_cast<char16_t>(unit));
  }
  return word;
}

}  // namespace qz::path_sort
