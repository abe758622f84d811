// The Pager's line against the test double: clipping, the attribute of
// each cell, and one drawn row a row.
#include "sinks/pager_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os.h"
#include "model/options.h"
#include "sinks/console_text.h"

namespace {

class PagerLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    fake::make_console(10, 25, 50);
    qz::probe_console(console);
    cells.assign(10, os::Cell{u'.', 0});
  }

  std::u16string line() const {
    std::u16string text;
    for (const os::Cell& cell : cells) text += cell.ch;
    return text;
  }

  qz::ConsoleState console;
  std::vector<os::Cell> cells;
  std::uint32_t highlight_color = qz::Options().highlight_color;  // the option's default
};

TEST_F(PagerLineTest, ClipsBothSidesAndAdvancesByTheFullLength) {
  qz::PagerLineSink sink(console, cells, 3, highlight_color);
  sink.text(u"abcdef");
  EXPECT_EQ(line(), u"def.......");
  EXPECT_EQ(sink.x(), 3);
  sink.fill(2, '0');
  sink.text(u"0123456789");
  EXPECT_EQ(line(), u"def0001234");
  EXPECT_EQ(sink.x(), 15);
  sink.text(u"zz");
  EXPECT_EQ(line(), u"def0001234");
  EXPECT_EQ(sink.x(), 17);
  EXPECT_TRUE(fake::state().console_writes.empty());
  EXPECT_TRUE(fake::state().console_byte_writes.empty());
}

TEST_F(PagerLineTest, HighlightChangesOnlyTheCells) {
  qz::PagerLineSink sink(console, cells, 0, highlight_color);
  sink.highlighted(u"a*bc*d");
  EXPECT_EQ(line(), u"abcd......");
  const std::uint16_t expected[] = {7, 10, 10, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cells[i].attribute, expected[i]) << i;
  EXPECT_TRUE(fake::state().attribute_calls.empty());
  EXPECT_EQ(sink.x(), 4);
}

// The blanks after a row's text take the attribute in force, and a
// highlight left on by an odd marker ends with its value, before them;
// each row is drawn once, one screen row lower.
TEST_F(PagerLineTest, EndOfRowBlanksInTheAttributeInForceAndDrawsTheRow) {
  qz::PagerLineSink sink(console, cells, 1, highlight_color);
  sink.highlighted(u"wx*y");
  sink.end_row();
  EXPECT_EQ(fake::screen_row(0), u"xy        ");
  EXPECT_EQ(fake::state().cells[0].attribute, 7);
  EXPECT_EQ(fake::state().cells[1].attribute, 10);
  EXPECT_EQ(fake::state().cells[2].attribute, 7);
  EXPECT_EQ(fake::state().cells[9].attribute, 7);
  EXPECT_EQ(sink.widest(), 3);
  EXPECT_EQ(sink.x(), -1);
  sink.attribute(0x1E);
  sink.text(u"abc");
  sink.end_row();
  EXPECT_EQ(fake::screen_row(1), u"bc        ");
  EXPECT_EQ(fake::state().cells[10].attribute, 0x1E);
  EXPECT_EQ(fake::state().cells[19].attribute, 0x1E);
  EXPECT_EQ(fake::state().cell_row_writes, 2u);
}

}  // namespace
