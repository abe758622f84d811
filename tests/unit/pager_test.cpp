#include "writers/pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os.h"
#include "list_builder.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "writers/output.h"

namespace {

using listtest::ListBuilder;

constexpr std::uint16_t VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
                        VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
                        VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                        VK_DOWN = 40, VK_F1 = 112;

const std::string STATUS = "ESC=Quit; Up,Down,Left,Right,Page Up,Page Down,Home,End=Scroll";

class PagerTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  // A console of the given geometry on both standard handles.
  void console(int width, int window_rows, int buffer_rows, int cursor_row = 0) {
    fake::make_console(width, window_rows, buffer_rows, cursor_row);
    fake::state().stdin_is_console = true;
    qz::probe_console(out.console);
    options.pause = 1;
    options.columns.ids[0] = qz::COLUMN_NAME;
    options.columns.count = 1;
  }

  // Items named "item 0", "item 1", ...
  void items(int count) {
    for (int i = 0; i < count; ++i) {
      list.add({{qz::COLUMN_NAME, u"item " + fake::utf16(std::to_string(i))}});
    }
  }

  void keys(std::initializer_list<std::uint16_t> codes) {
    for (std::uint16_t code : codes) fake::state().input.push_back(fake::key_down(code));
  }

  void run() { qz::run_pager(options, out, list.open()); }

  // The screen row y starts with "item k" (and nothing more of a name).
  static std::u16string row(int y) {
    std::u16string text = fake::screen_row(y);
    return text.substr(0, text.find_last_not_of(u' ') + 1);
  }
  static std::u16string item(int k) { return u"item " + fake::utf16(std::to_string(k)); }

  // The page shows items first .. first + rows - 1 from screen row top on.
  static void expect_page(int top, int first, int rows) {
    for (int i = 0; i < rows; ++i) EXPECT_EQ(row(top + i), item(first + i)) << "row " << top + i;
  }

  static void expect_cursor(int x, int y) {
    EXPECT_EQ(fake::state().screen.cursor_x, x);
    EXPECT_EQ(fake::state().screen.cursor_y, y);
  }

  qz::Options options;
  qz::Output out;
  ListBuilder list{{qz::COLUMN_NAME}};
};

TEST_F(PagerTest, FewItemsAreDrawnAndTheViewEndsAtOnce) {
  console(80, 25, 300);
  items(3);
  run();
  expect_page(0, 0, 3);
  EXPECT_EQ(fake::screen_row(3), std::u16string(80, u' '));
  expect_cursor(0, 3);
  EXPECT_EQ(fake::state().cell_row_writes, 3u);
  EXPECT_EQ(fake::state().console_byte_writes,
            (std::vector<std::string>{STATUS, std::string(62, ' ')}));
  // Text after the view goes to the console again, not into the line.
  qz::write_text(out.console, u"after");
  ASSERT_EQ(fake::state().console_writes.size(), 1u);
  EXPECT_EQ(fake::state().console_writes[0].text, u"after");
}

TEST_F(PagerTest, OnePageLessTheStatusLineStillEndsAtOnce) {
  console(80, 25, 300);
  items(24);
  run();
  expect_page(0, 0, 24);
  expect_cursor(0, 24);
  EXPECT_EQ(fake::state().cell_row_writes, 24u);
}

TEST_F(PagerTest, OneMoreItemWaitsAndSpaceMovesAPageThenEnds) {
  console(80, 25, 300);
  items(25);
  keys({VK_SPACE, VK_SPACE});
  run();
  expect_page(0, 1, 24);
  EXPECT_EQ(fake::state().cell_row_writes, 48u);
  EXPECT_TRUE(fake::state().input.empty());
  expect_cursor(0, 24);
}

TEST_F(PagerTest, EndShowsTheLastPageAndSpaceThereEnds) {
  console(80, 25, 300);
  items(100);
  keys({VK_END, VK_SPACE, VK_F1});
  run();
  expect_page(0, 76, 24);
  EXPECT_EQ(fake::state().cell_row_writes, 48u);
  EXPECT_EQ(fake::state().input.size(), 1u);
}

TEST_F(PagerTest, EnterStepsOneRowAndEndsOnTheLastPage) {
  console(80, 25, 300);
  items(26);
  keys({VK_RETURN, VK_RETURN, VK_RETURN, VK_F1});
  run();
  expect_page(0, 2, 24);
  EXPECT_EQ(fake::state().cell_row_writes, 3u * 24);
  EXPECT_EQ(fake::state().input.size(), 1u);
}

TEST_F(PagerTest, PageUpFromItemTenGoesToTheTop) {
  console(80, 25, 300);
  items(100);
  for (int i = 0; i < 10; ++i) keys({VK_DOWN});
  keys({VK_PRIOR, VK_ESCAPE});
  run();
  expect_page(0, 0, 24);
  EXPECT_EQ(fake::state().cell_row_writes, 12u * 24);
}

TEST_F(PagerTest, KeysThatChangeNothingRedrawNothing) {
  console(80, 25, 300);
  items(100);
  keys({VK_UP, VK_HOME, VK_LEFT, VK_RIGHT, VK_PRIOR});
  fake::state().input.push_back(fake::key_up(VK_DOWN));
  fake::state().input.push_back(os::InputRecord{false, false, 0});
  keys({0, VK_SHIFT, VK_CONTROL, VK_CAPITAL, 'Q'});
  run();
  EXPECT_EQ(fake::state().cell_row_writes, 24u);
  EXPECT_TRUE(fake::state().input.empty());
}

// The view's only waits are 1 ms: after each ignored key and after each
// record that is no key press; a key that moves nothing, or moves the page,
// goes on at once. The fake clock counts every one.
TEST_F(PagerTest, IgnoredKeysAndDroppedRecordsWaitOneMillisecondEach) {
  console(80, 25, 300);
  items(100);
  keys({0, VK_SHIFT});
  fake::state().input.push_back(fake::key_up(VK_SHIFT));
  fake::state().input.push_back(os::InputRecord{false, false, 0});
  keys({VK_UP, VK_CONTROL, VK_CAPITAL, VK_DOWN, VK_ESCAPE});
  run();
  expect_page(0, 1, 24);
  EXPECT_EQ(fake::state().sleeps, std::vector<std::uint32_t>(6, 1));
  EXPECT_EQ(fake::state().ticks, 1000u + 6u);
}

// The view looks at the input before it draws anything, so that a console
// that starts reading its keyboard at that first look does so before the
// page appears.
TEST_F(PagerTest, InputIsLookedAtBeforeAnythingIsDrawn) {
  console(80, 25, 300, 290);
  items(100);
  fake::state().idle_polls_allowed = 0;  // the first look at no input throws
  EXPECT_THROW(run(), fake::WouldBlock);
  EXPECT_TRUE(fake::state().console_byte_writes.empty());
  EXPECT_EQ(fake::state().cell_row_writes, 0u);
}

TEST_F(PagerTest, UnlistedKeysPageDown) {
  for (std::uint16_t key : {VK_MENU, VK_NEXT, VK_F1, std::uint16_t{'A'}, std::uint16_t{'7'}}) {
    fake::reset();
    options = qz::Options{};
    out = qz::Output{};
    list = ListBuilder({qz::COLUMN_NAME});
    console(80, 25, 300);
    items(100);
    keys({key, VK_ESCAPE});
    run();
    expect_page(0, 24, 24);
    EXPECT_EQ(fake::state().cell_row_writes, 48u) << key;
  }
}

TEST_F(PagerTest, WideRowWaitsAndScrollsFiveAtATimeToItsEnd) {
  const std::u16string wide = u"0123456789abcdefghijklmnopqrstuv";  // 32 cells
  const struct {
    std::vector<std::uint16_t> keys;
    int scroll;
    std::uint32_t row_writes;
  } cases[] = {
      {{VK_RIGHT}, 5, 4},
      // The third step stops at 12, where the wide row's end meets the edge.
      {{VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, 12, 8},
      {{VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}, 7, 10},
      {{VK_RIGHT, VK_LEFT, VK_LEFT}, 0, 6},
  };
  for (const auto& c : cases) {
    fake::reset();
    options = qz::Options{};
    out = qz::Output{};
    list = ListBuilder({qz::COLUMN_NAME});
    console(20, 25, 300);
    list.add({{qz::COLUMN_NAME, u"short"}}).add({{qz::COLUMN_NAME, wide}});
    for (std::uint16_t key : c.keys) keys({key});
    keys({VK_ESCAPE});
    run();
    EXPECT_EQ(fake::screen_row(1), wide.substr(c.scroll, 20)) << c.scroll;
    const std::u16string first =
        c.scroll < 5 ? u"short" + std::u16string(15, u' ') : std::u16string(20, u' ');
    EXPECT_EQ(fake::screen_row(0), first) << c.scroll;
    // On 20 columns the status line and its erasure are cell rows too.
    EXPECT_EQ(fake::state().cell_row_writes, c.row_writes + 2) << c.scroll;
    EXPECT_TRUE(fake::state().input.empty());
  }
}

TEST_F(PagerTest, CursorNearTheBottomMakesRoomFirst) {
  console(80, 25, 30, 20);
  items(24);
  run();
  std::vector<std::string> breaks(15, "\r\n");
  std::vector<std::string> writes = fake::state().console_byte_writes;
  ASSERT_EQ(writes.size(), 17u);
  EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 15), breaks);
  EXPECT_EQ(writes[15], STATUS);
  expect_page(5, 0, 24);
  expect_cursor(0, 29);
}

// What the user had on screen: rows 0 .. cursor_row - 1 hold "earlier k".
void earlier_lines(int cursor_row) {
  auto& s = fake::state();
  for (int y = 0; y < cursor_row; ++y) {
    const std::string text = "earlier " + std::to_string(y);
    for (std::size_t x = 0; x < text.size(); ++x) {
      s.cells[static_cast<std::size_t>(y * s.screen.size_x) + x].ch =
          static_cast<char16_t>(text[x]);
    }
  }
}

// Ten rows and the status line need eleven; from the cursor rows near the
// bottom of a 25-row buffer the earlier lines scroll up just far enough
// that the last of them sits right above the page.
TEST_F(PagerTest, MadeRoomNeverCoversEarlierLines) {
  for (const int cursor_row : {10, 14, 15, 20, 22, 24}) {
    fake::reset();
    options = qz::Options{};
    out = qz::Output{};
    list = ListBuilder({qz::COLUMN_NAME});
    console(80, 25, 25, cursor_row);
    earlier_lines(cursor_row);
    items(10);
    run();
    const int top = std::min(cursor_row, 14);
    const int scrolled = cursor_row - top;
    for (int y = 0; y < top; ++y) {
      EXPECT_EQ(row(y), u"earlier " + fake::utf16(std::to_string(y + scrolled))) << cursor_row;
    }
    expect_page(top, 0, 10);
    expect_cursor(0, top + 10);
    EXPECT_EQ(fake::state().console_byte_writes.size(), 2u + scrolled) << cursor_row;
  }
}

// A console no wider than the status line gets as much of it as fits,
// written and erased in its cells, so that nothing wraps or scrolls: at 62
// columns the whole line would reach the last column. 63 columns and more
// get it whole, written at the cursor.
TEST_F(PagerTest, NarrowConsoleGetsTheStatusLineCutInPlace) {
  for (const int width : {40, 61, 62}) {
    fake::reset();
    options = qz::Options{};
    out = qz::Output{};
    list = ListBuilder({qz::COLUMN_NAME});
    console(width, 25, 25, 0);
    items(30);
    // Stopped while it waits for a key (its first look, before it draws,
    // finds nothing), the view shows its status line.
    fake::state().idle_polls_allowed = 1;
    EXPECT_THROW(run(), fake::WouldBlock);
    expect_page(0, 0, 24);
    EXPECT_EQ(fake::screen_row(24), fake::utf16(STATUS.substr(0, width))) << width;
    EXPECT_TRUE(fake::state().console_byte_writes.empty()) << width;
    EXPECT_EQ(fake::state().cell_row_writes, 25u) << width;
    expect_cursor(0, 24);

    // Erased on the last row of the buffer, below a page that ended at once.
    fake::reset();
    out = qz::Output{};
    list = ListBuilder({qz::COLUMN_NAME});
    console(width, 25, 25, 21);
    items(3);
    run();
    expect_page(21, 0, 3);
    EXPECT_EQ(fake::screen_row(24), std::u16string(static_cast<std::size_t>(width), u' '));
    EXPECT_TRUE(fake::state().console_byte_writes.empty()) << width;
    EXPECT_EQ(fake::state().cell_row_writes, 3u + 2u) << width;
    expect_cursor(0, 24);
  }
}

TEST_F(PagerTest, WideConsoleGetsTheWholeStatusLine) {
  for (const int width : {63, 80}) {
    fake::reset();
    options = qz::Options{};
    out = qz::Output{};
    list = ListBuilder({qz::COLUMN_NAME});
    console(width, 25, 25);
    items(3);
    run();
    EXPECT_EQ(fake::state().console_byte_writes,
              (std::vector<std::string>{STATUS, std::string(STATUS.size(), ' ')}))
        << width;
    expect_page(0, 0, 3);
    expect_cursor(0, 3);
  }
}

TEST_F(PagerTest, ColouredColumnsKeepTheirAttributeInTheCells) {
  console(80, 25, 300);
  options.column_color_set[qz::COLUMN_NAME] = 1;
  options.column_colors[qz::COLUMN_NAME] = 0x1E;
  items(1);
  run();
  const auto& cells = fake::state().cells;
  EXPECT_EQ(cells[0].attribute, 0x1E);
  EXPECT_EQ(cells[5].attribute, 0x1E);
  // The rest of the line is blank in the default attribute.
  EXPECT_EQ(cells[6].ch, u' ');
  EXPECT_EQ(cells[6].attribute, 7);
}

// A value that leaves its highlight on colours nothing after it: not the
// rest of its row, nor the rows below.
TEST_F(PagerTest, UnclosedHighlightEndsWithItsValue) {
  console(80, 25, 300);
  options.columns.ids[0] = qz::COLUMN_HIGHLIGHTED_NAME;
  list = ListBuilder({qz::COLUMN_HIGHLIGHTED_NAME});
  list.add({{qz::COLUMN_HIGHLIGHTED_NAME, u"ab*c"}});
  list.add({{qz::COLUMN_HIGHLIGHTED_NAME, u"de"}});
  run();
  const auto& cells = fake::state().cells;
  const std::vector<std::uint16_t> first = {cells[0].attribute, cells[1].attribute,
                                            cells[2].attribute, cells[3].attribute};
  EXPECT_EQ(first, (std::vector<std::uint16_t>{7, 7, 10, 7}));
  EXPECT_EQ(row(1), u"de");
  for (int x = 0; x < 80; ++x) EXPECT_EQ(cells[80 + x].attribute, 7) << x;
}

TEST_F(PagerTest, AvailableOnlyWithAConsoleOnBothSides) {
  const struct {
    bool output, input, available;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    fake::reset();
    options = qz::Options{};
    out = qz::Output{};
    if (c.output) fake::make_console(80, 25, 300);
    fake::state().stdin_is_console = c.input;
    qz::probe_console(out.console);
    EXPECT_EQ(qz::pager_available(out.console), c.available) << c.output << c.input;
  }
}

}  // namespace
