// The pieces a console row is written as, for a row writer whose caller
// chooses where they go (the Pager's line).
#pragma once

#include <cstdint>
#include <string_view>

namespace qz {

class RowSink {
 public:
  // qz's own text: separators, line ends.
  virtual void text(std::u16string_view text) = 0;
  // A value of the results, its control units shown (sinks/shown_text.h).
  virtual void value(std::u16string_view text) = 0;
  virtual void fill(std::uint32_t count, char fill) = 0;
  // The attribute of what follows.
  virtual void attribute(std::uint32_t attribute) = 0;
  // A value with highlight markers (sinks/highlight.h).
  virtual void highlighted(std::u16string_view text) = 0;
  // The colour of the column being written, which a highlighted text
  // returns to after its highlight.
  virtual void column_color(bool active, std::uint16_t color) = 0;
  virtual void end_row() = 0;

 protected:
  ~RowSink() = default;
};

}  // namespace qz
