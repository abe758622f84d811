// The markers of a highlighted text, for every sink that shows one: a
// single star switches the highlight on or off, a double star shows one
// star.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qz {

// Calls show(piece) for each run of shown text, in order, and turn(on) at
// each switch between them; pieces may be empty. True when the text leaves
// the highlight on (an odd number of single stars).
template <typename Show, typename Turn>
bool split_highlights(std::u16string_view text, Show&& show, Turn&& turn) {
  bool on = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t star = text.find(u'*', pos);
    if (star == std::u16string_view::npos) {
      show(text.substr(pos));
      return on;
    }
    if (star + 1 < text.size() && text[star + 1] == u'*') {
      show(text.substr(pos, star + 1 - pos));
      pos = star + 2;
      continue;
    }
    show(text.substr(pos, star - pos));
    pos = star + 1;
    on = !on;
    turn(on);
  }
  return on;
}

// The cells the text takes once its markers are gone.
std::uint32_t display_length(std::u16string_view text);

}  // namespace qz
