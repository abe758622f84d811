// One row per shown column: its show, width and colour switch patterns and
// its three lines of the help. The hide switches, the width, colour and
// column rows of the switch chain and the help's three column blocks are all
// made from these rows.
#pragma once

#include <array>
#include <span>

#include "model/columns.h"

namespace qz {

struct ColumnSwitches {
  ColumnId id;
  // Each hide pattern is "no-" and one of these.
  std::array<const char16_t*, 4> show;
  std::array<const char16_t*, 4> width;
  std::array<const char16_t*, 4> color;
  // Only the filename colour reaches its highlighted variant as well; every
  // width reaches it.
  bool color_to_variant;
  // The column's line in the help's show, colour and width blocks.
  const char16_t* show_help;
  const char16_t* color_help;
  const char16_t* width_help;
};

// In the order the show and hide switches are tested and listed.
std::span<const ColumnSwitches> column_switches_in_show_order();
// The same rows in ColumnId order, the order of the width and colour
// switches and of their help blocks.
std::span<const ColumnSwitches> column_switches_in_id_order();

}  // namespace qz
