// The length a highlighted text shows.
#include "sinks/highlight.h"

namespace qz {

std::uint32_t display_length(std::u16string_view text) {
  std::size_t length = 0;
  split_highlights(
      text, [&](std::u16string_view piece) { length += piece.size(); }, [](bool) {});
  return static_cast<std::uint32_t>(length);
}

}  // namespace qz
