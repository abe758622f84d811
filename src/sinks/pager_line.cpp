// The Pager's line. The attribute in force is the console's current one,
// so a highlight left on goes on into the rows after it, as on the console.
#include "sinks/pager_line.h"

#include <algorithm>
#include <vector>

#include "model/run_state.h"
#include "platform/os.h"
#include "sinks/highlight.h"

namespace qz {

PagerLineSink::PagerLineSink(RunState& state, std::uint32_t highlight_color)
    : state_(state), highlight_color_(highlight_color), x_(-state.pager.scroll_x) {}

// Cells from x_ on get the text, clipped to the line; x_ always advances
// by the full length so later columns keep their place.
template <typename CharAt>
void PagerLineSink::put_cells(std::size_t length, CharAt char_at) {
  std::vector<os::Cell>& cells = state_.pager.line_cells;
  const auto attribute = static_cast<std::uint16_t>(state_.console.current_attribute);
  std::int64_t x = x_;
  const auto width = static_cast<std::int64_t>(cells.size());
  for (std::size_t i = 0; i < length; ++i, ++x) {
    if (x >= width) break;
    if (x >= 0) cells[static_cast<std::size_t>(x)] = {char_at(i), attribute};
  }
  x_ = static_cast<std::int32_t>(x_ + static_cast<std::int64_t>(length));
}

void PagerLineSink::text(std::u16string_view text) {
  put_cells(text.size(), [&](std::size_t i) { return text[i]; });
}

void PagerLineSink::fill(std::uint32_t count, char fill) {
  put_cells(count, [&](std::size_t) { return static_cast<char16_t>(fill); });
}

void PagerLineSink::attribute(std::uint32_t attribute) {
  state_.console.current_attribute = attribute;
}

void PagerLineSink::highlighted(std::u16string_view text) {
  const std::uint32_t base =
      column_color_active_ ? column_color_ : state_.console.default_attribute;
  split_highlights(
      text, [&](std::u16string_view piece) { this->text(piece); },
      [&](bool on) { attribute(on ? highlight_color_ : base); });
}

void PagerLineSink::column_color(bool active, std::uint16_t color) {
  column_color_active_ = active;
  if (active) column_color_ = color;
}

void PagerLineSink::end_row() {
  column_color(false, 0);
  PagerState& pager = state_.pager;
  const ConsoleState& console = state_.console;
  if (x_ != 0) pager.widest_line = std::max(pager.widest_line, pager.scroll_x + x_);
  const os::Cell blank{u' ', static_cast<std::uint16_t>(console.current_attribute)};
  const auto cells = static_cast<std::int32_t>(pager.line_cells.size());
  for (std::int32_t x = std::max(x_, 0); x < cells; ++x) {
    pager.line_cells[static_cast<std::size_t>(x)] = blank;
  }
  os::write_cell_row(console.output_handle, pager.line_cells.data(), console.console_width,
                     console.window_left, console.cursor_row + row_);
  ++row_;
  x_ = -pager.scroll_x;
}

}  // namespace qz
