// The Pager's line. The attribute in force is the console's current one,
// so a column's colour and a highlight go into the cells as on the console.
#include "sinks/pager_line.h"

#include <algorithm>

#include "platform/os.h"
#include "sinks/highlight.h"
#include "sinks/shown_text.h"

namespace qz {

PagerLineSink::PagerLineSink(ConsoleState& console, std::span<os::Cell> cells,
                             std::int32_t scroll_x, std::uint32_t highlight_color)
    : console_(console),
      cells_(cells),
      scroll_x_(scroll_x),
      highlight_color_(highlight_color),
      x_(-scroll_x) {}

// Cells from x_ on get the text, clipped to the line; x_ always advances
// by the full length so later columns keep their place.
template <typename CharAt>
void PagerLineSink::put_cells(std::size_t length, CharAt char_at) {
  const auto attribute = static_cast<std::uint16_t>(console_.current_attribute);
  std::int64_t x = x_;
  const auto width = static_cast<std::int64_t>(cells_.size());
  for (std::size_t i = 0; i < length; ++i, ++x) {
    if (x >= width) break;
    if (x >= 0) cells_[static_cast<std::size_t>(x)] = {char_at(i), attribute};
  }
  x_ = static_cast<std::int32_t>(x_ + static_cast<std::int64_t>(length));
}

void PagerLineSink::text(std::u16string_view text) {
  put_cells(text.size(), [&](std::size_t i) { return text[i]; });
}

void PagerLineSink::value(std::u16string_view text) {
  put_cells(text.size(), [&](std::size_t i) { return shown_unit(text[i]); });
}

void PagerLineSink::fill(std::uint32_t count, char fill) {
  put_cells(count, [&](std::size_t) { return static_cast<char16_t>(fill); });
}

// Without colours every cell keeps the default attribute.
void PagerLineSink::attribute(std::uint32_t attribute) {
  if (console_.colors_shown) console_.current_attribute = attribute;
}

void PagerLineSink::highlighted(std::u16string_view text) {
  const std::uint32_t base = column_color_active_ ? column_color_ : console_.default_attribute;
  const bool left_on = split_highlights(
      text, [&](std::u16string_view piece) { value(piece); },
      [&](bool on) { attribute(on ? highlight_color_ : base); });
  // As on the console, a highlight the value leaves on ends with it.
  if (left_on) attribute(base);
}

void PagerLineSink::column_color(bool active, std::uint16_t color) {
  column_color_active_ = active;
  if (active) column_color_ = color;
}

void PagerLineSink::end_row() {
  column_color(false, 0);
  if (x_ != 0) widest_ = std::max(widest_, scroll_x_ + x_);
  const os::Cell blank{u' ', static_cast<std::uint16_t>(console_.current_attribute)};
  const auto cells = static_cast<std::int32_t>(cells_.size());
  for (std::int32_t x = std::max(x_, 0); x < cells; ++x)
    cells_[static_cast<std::size_t>(x)] = blank;
  os::write_cell_row(console_.output_handle, cells_.data(), console_.console_width,
                     console_.window_left, console_.cursor_row + row_);
  ++row_;
  x_ = -scroll_x_;
}

}  // namespace qz
