// The Pager's line: the pieces of one row go into the cells of a screen
// row, clipped to the window and shifted by the view's scroll, and the row
// is drawn with one call at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/os.h"
#include "sinks/console_text.h"
#include "sinks/row_sink.h"

namespace qz {

class PagerLineSink final : public RowSink {
 public:
  // Rows go to the screen from the console's cursor row down, through
  // `cells`, which the Pager sizes to the console's width, with the first
  // scroll_x cells of every row scrolled off to the left.
  PagerLineSink(ConsoleState& console, std::span<os::Cell> cells, std::int32_t scroll_x,
                std::uint32_t highlight_color);

  void text(std::u16string_view text) override;
  void value(std::u16string_view text) override;
  void fill(std::uint32_t count, char fill) override;
  void attribute(std::uint32_t attribute) override;
  void highlighted(std::u16string_view text) override;
  void column_color(bool active, std::uint16_t color) override;
  // Blanks the rest of the cells, draws them and records the widest line.
  void end_row() override;

  // The line's column of the next cell; before 0 or past the last cell
  // while the text is clipped.
  std::int32_t x() const { return x_; }
  // The greatest full length, in cells, of the rows drawn so far.
  std::int32_t widest() const { return widest_; }

 private:
  template <typename CharAt>
  void put_cells(std::size_t length, CharAt char_at);

  ConsoleState& console_;
  std::span<os::Cell> cells_;
  std::int32_t scroll_x_;
  std::uint32_t highlight_color_;
  std::int32_t x_;
  std::int32_t widest_ = 0;
  std::int32_t row_ = 0;
  bool column_color_active_ = false;
  std::uint16_t column_color_ = 0;
};

}  // namespace qz
