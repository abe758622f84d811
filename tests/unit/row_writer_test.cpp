/*
 * Checks the bytes and screen cells that write_rows produces from result lists built in memory. A
 * test picks the shown columns with show(), fills a ListBuilder and passes it to rows(), which
 * probes the fake console, writes, flushes and hands back the captured standard output.
 * Expectations rest on a grid of fixed widths, 30 for a name, 14 for a size and 6 for a run count,
 * with one blank between columns. Options and output state live as long as the fixture, so loops
 * over cases reset them by hand. Colour tests turn the fake into a console first and read its
 * cells instead of the bytes.
 */
#include "writers/row_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_code.h"
#include "fake_os.h"
#include "list_builder.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "writers/format.h"
#include "writers/output.h"

namespace {

using listtest::ListBuilder;
using qz::COLUMN_DATE_MODIFIED;
using qz::COLUMN_EXTENSION;
using qz::COLUMN_HIGHLIGHTED_NAME;
using qz::COLUMN_NAME;
using qz::COLUMN_PATH;
using qz::COLUMN_RUN_COUNT;
using qz::COLUMN_SIZE;

constexpr std::uint64_t NO_VALUE = qz::NO_VALUE;

class RowWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  // Starts again from a count of zero, so a second call in the same test replaces the columns
  // instead of adding to them. The order given is the order on the line, whatever order the list
  // stores.
  void show(std::initializer_list<std::uint32_t> columns) {
    options.columns.count = 0;
    for (std::uint32_t id : columns) options.columns.ids[options.columns.count++] = id;
  }

  // Probes, writes every row of the list and returns standard output; the
  // rows written are kept in `written`.
  std::string rows(ListBuilder& builder, std::uint32_t first = 0, std::uint32_t count = 1000) {
    // The probe has to come first, as it decides whether out.console is treated as a screen or as
    // redirected output.
    qz::probe_console(out.console);
    written = qz::write_rows(options, out, builder.open(), first, count);
    qz::flush_output(out.console);
    // The captured bytes pile up from call to call, so a test that calls rows() twice clears them
    // in between if it wants the second result alone.
    return fake::state().stdout_bytes;
  }

  qz::Options options;
  qz::Output out;
  std::uint32_t written = 0;
};

std::string spaces(std::size_t n) { return std::string(n, ' '); }

TEST_F(RowWriterTest, NameAndSizeOnTheGrid) {
  show({COLUMN_NAME, COLUMN_SIZE});
  ListBuilder list({COLUMN_NAME, COLUMN_SIZE});
  list.add({{COLUMN_NAME, u"report.txt"}, {COLUMN_SIZE, 1234}});
  list.add({{COLUMN_NAME, std::u16string(45, u'n')}, {COLUMN_SIZE, 1234}});
  // The first row is on the grid: 10 + 20 is the name's 30, and 9 + 5 is the size's 14. In the
  // second the name is 15 too long, which uses up all 9 fill of the size, so the row stays 6
  // columns too wide.
  EXPECT_EQ(rows(list), "report.txt" + spaces(20) + " " + spaces(9) + "1,234\r\n" +
                            std::string(45, 'n') + " " + "1,234\r\n");
  EXPECT_EQ(written, 2u);
}

TEST_F(RowWriterTest, OverlongValueIsAbsorbedByLaterFill) {
  show({COLUMN_NAME, COLUMN_SIZE, COLUMN_RUN_COUNT});
  ListBuilder list({COLUMN_NAME, COLUMN_SIZE, COLUMN_RUN_COUNT});
  // The name runs 5 past its 30 columns. On the grid the run count ends at column 30 + 1 + 14 + 1
  // + 6 = 52, and here 35 + 1 + 9 + 1 + 6 gives the same 52.
  list.add({{COLUMN_NAME, std::u16string(35, u'n')}, {COLUMN_SIZE, 1234}, {COLUMN_RUN_COUNT, 7}});
  // The size column gives up 5 of its 9 fill; the run count is back on the grid.
  EXPECT_EQ(rows(list),
            std::string(35, 'n') + " " + spaces(4) + "1,234" + " " + spaces(5) + "7\r\n");
}

TEST_F(RowWriterTest, FolderMarkerAndNoValueSizes) {
  show({COLUMN_SIZE, COLUMN_NAME});
  ListBuilder list({COLUMN_NAME, COLUMN_SIZE});
  // Three cases meet here: a folder without a size shows the marker, filled on the right to 14; a
  // file without one shows 14 blanks; a folder whose size is known shows the number like a file
  // does.
  list.add({{COLUMN_NAME, u"dir"}, {COLUMN_SIZE, NO_VALUE}}, qz::ITEM_FOLDER);
  list.add({{COLUMN_NAME, u"file"}, {COLUMN_SIZE, NO_VALUE}});
  list.add({{COLUMN_NAME, u"known"}, {COLUMN_SIZE, 5}}, qz::ITEM_FOLDER);
  EXPECT_EQ(rows(list), "<DIR>" + spaces(9) + " dir\r\n" + spaces(14) + " file\r\n" + spaces(13) +
                            "5 known\r\n");
}

TEST_F(RowWriterTest, LastColumnIsNeverPadded) {
  show({COLUMN_NAME, COLUMN_SIZE});
  ListBuilder folders({COLUMN_NAME, COLUMN_SIZE});
  folders.add({{COLUMN_NAME, u"dir"}, {COLUMN_SIZE, NO_VALUE}}, qz::ITEM_FOLDER);
  // The marker is left-aligned, so its fill would come after it; in the last column that fill is
  // dropped and the line ends at the marker.
  EXPECT_EQ(rows(folders), "dir" + spaces(27) + " <DIR>\r\n");

  fake::state().stdout_bytes.clear();
  show({COLUMN_SIZE, COLUMN_NAME});
  ListBuilder empty_name({COLUMN_NAME, COLUMN_SIZE});
  empty_name.add({{COLUMN_NAME, u""}, {COLUMN_SIZE, 5}});
  // An empty last value still gets the blank that separates it from the size, so the line ends in
  // one space.
  EXPECT_EQ(rows(empty_name), spaces(13) + "5 \r\n");
}

TEST_F(RowWriterTest, LeadingZerosOnlyWithGroupingOff) {
  // The size pads to 14 digits and the run count to 6, each under its own option. The fourth case
  // sets both options with grouping on, and both numbers fall back to blanks.
  const struct {
    std::uint32_t grouping, size_zero, count_zero;
    std::string size, count;
  } cases[] = {
      {0, 1, 0,
       "0000000000"
       "1234",
       "    12"},
      {0, 0, 1, spaces(10) + "1234", "000012"},
      {0, 1, 1,
       "0000000000"
       "1234",
       "000012"},
      {1, 1, 1, spaces(9) + "1,234", "    12"},
      {0, 0, 0, spaces(10) + "1234", "    12"},
  };
  for (const auto& c : cases) {
    // The fake, the options and the output state are all renewed, so that no case sees the console
    // state or the switches of the one before.
    fake::reset();
    options = qz::Options{};
    out = qz::Output{};
    options.digit_grouping = c.grouping;
    options.size_leading_zero = c.size_zero;
    options.run_count_leading_zero = c.count_zero;
    show({COLUMN_SIZE, COLUMN_RUN_COUNT});
    ListBuilder list({COLUMN_SIZE, COLUMN_RUN_COUNT});
    list.add({{COLUMN_SIZE, 1234}, {COLUMN_RUN_COUNT, 12}});
    EXPECT_EQ(rows(list), c.size + " " + c.count + "\r\n") << c.size << "|" << c.count;
  }
}

TEST_F(RowWriterTest, MissingValuesTakeNoWidth) {
  show({COLUMN_NAME, COLUMN_SIZE, COLUMN_PATH});
  ListBuilder list({COLUMN_NAME, COLUMN_PATH});
  // The list was built without a size column though one is shown. Such a column adds its separator
  // and no fill, hence two blanks in a row, while a stored size of NO_VALUE takes up its 14
  // columns.
  list.add({{COLUMN_NAME, u"a"}, {COLUMN_PATH, u"C:\\x"}});
  EXPECT_EQ(rows(list), "a" + spaces(29) + " " + " " + "C:\\x\r\n");
}

TEST_F(RowWriterTest, EveryValueKindIsFormatted) {
  options.date_format = qz::DATE_ISO_UTC;
  show({COLUMN_EXTENSION, COLUMN_DATE_MODIFIED, qz::COLUMN_ATTRIBUTES, COLUMN_RUN_COUNT,
        qz::COLUMN_FILENAME});
  ListBuilder list({qz::COLUMN_FILENAME, COLUMN_EXTENSION, COLUMN_DATE_MODIFIED,
                    qz::COLUMN_ATTRIBUTES, COLUMN_RUN_COUNT});
  // The list holds its columns in another order than they are shown, and the output follows the
  // shown order. The time counts 100-nanosecond steps since 1601, and its fraction of a second is
  // dropped. Attributes 0x21 are read-only (0x01) plus archive (0x20), written RA.
  list.add({{qz::COLUMN_FILENAME, u"C:\\a\\b.txt"},
            {COLUMN_EXTENSION, u"txt"},
            {COLUMN_DATE_MODIFIED, 133497963071234567},
            {qz::COLUMN_ATTRIBUTES, 0x21},
            {COLUMN_RUN_COUNT, 1234567}});
  // The date overruns its 16 columns by 4, more than the later fill can absorb.
  EXPECT_EQ(rows(list), "txt  2024-01-15T12:45:07Z RA 1,234,567 C:\\a\\b.txt\r\n");
}

TEST_F(RowWriterTest, HighlightedTextIsMeasuredWithoutMarkers) {
  show({COLUMN_HIGHLIGHTED_NAME, COLUMN_SIZE});
  ListBuilder list({COLUMN_HIGHLIGHTED_NAME, COLUMN_SIZE});
  // The value has 12 characters, but the two asterisks are markers and are not written. The fill
  // is therefore 30 - 10 = 20; counting the markers would make it 18 and shift the size.
  list.add({{COLUMN_HIGHLIGHTED_NAME, u"re*port*.txt"}, {COLUMN_SIZE, 1}});
  EXPECT_EQ(rows(list), "report.txt" + spaces(20) + " " + spaces(13) + "1\r\n");
}

TEST_F(RowWriterTest, PauseWithoutThePagerStillEndsEveryRow) {
  options.pause = 1;
  show({COLUMN_NAME});
  ListBuilder list({COLUMN_NAME});
  list.add({{COLUMN_NAME, u"a"}}).add({{COLUMN_NAME, u"b"}});
  EXPECT_EQ(rows(list), "a\r\nb\r\n");
}

TEST_F(RowWriterTest, ChosenRangeOfRows) {
  show({COLUMN_NAME});
  ListBuilder list({COLUMN_NAME});
  for (const char16_t* name : {u"a", u"b", u"c"}) list.add({{COLUMN_NAME, name}});
  // The first argument is a zero-based row and the second a number of rows. A count of 0 or a
  // start at the end of the list (3 of 3) writes nothing, and a count past the end is cut to the
  // rows left.
  EXPECT_EQ(rows(list, 1, 1), "b\r\n");
  EXPECT_EQ(written, 1u);
  fake::state().stdout_bytes.clear();
  EXPECT_EQ(rows(list, 1, 0), "");
  EXPECT_EQ(rows(list, 3, 5), "");
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(rows(list, 2, 5), "c\r\n");
}

TEST_F(RowWriterTest, RecordsPastTheMessageAreNotWritten) {
  show({COLUMN_NAME});
  ListBuilder list({COLUMN_NAME});
  for (const char16_t* name : {u"a", u"b", u"c"}) list.add({{COLUMN_NAME, name}});
  EXPECT_EQ(rows(list), "a\r\nb\r\nc\r\n");
  fake::state().stdout_bytes.clear();
  // The header and the first two records only.
  written = qz::write_rows(options, out, list.open(20 + 2 * 8 + 4), 0, 10);
  qz::flush_output(out.console);
  // The list is cut at 40 bytes: a 20-byte header, two records of 8 bytes and half of a third.
  // Only whole records count, so two rows are written, and since their texts lay beyond the cut
  // both come out as empty lines.
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(fake::state().stdout_bytes, "\r\n\r\n");
}

// A full disk ends the run with error 10; a reader that has gone stops the
// rows there, unformatted, and the run goes on to its end.
TEST_F(RowWriterTest, ClosedReaderStopsTheRows) {
  show({COLUMN_NAME});
  ListBuilder list({COLUMN_NAME});
  // Each row takes 11 bytes, so 20000 rows are far more than the 100 bytes the output accepts
  // below.
  for (int i = 0; i < 20000; ++i) list.add({{COLUMN_NAME, u"some name"}});
  for (bool reader_gone : {false, true}) {
    SCOPED_TRACE(reader_gone);
    fake::reset();
    // The closed mark checked below lives in this state, so it has to be cleared or the second
    // pass would start with its output already shut.
    out.console = qz::ConsoleState{};
    fake::state().stdout_capacity = 100;
    fake::state().stdout_reader_gone = reader_gone;
    written = 0;
    const auto code = exit_code_of([&] { rows(list, 0, 20000); });
    EXPECT_EQ(code, reader_gone ? std::nullopt : std::optional<std::uint32_t>{10u});
    EXPECT_TRUE(out.console.redirected.closed);
    // The number of rows is looked at just for the reader that went away. On a full disk the run
    // ends inside write_rows, so written is never assigned and stays 0.
    if (reader_gone) {
      EXPECT_GT(written, 0u);
      EXPECT_LT(written, 20000u);
    }
    EXPECT_EQ(fake::state().stdout_bytes.size(), 100u);
  }
}

TEST_F(RowWriterTest, ExportFormatsWriteTheirOwnRows) {
  options.output_format = qz::OUTPUT_TXT;
  show({qz::COLUMN_FILENAME});
  ListBuilder list({qz::COLUMN_FILENAME});
  list.add({{qz::COLUMN_FILENAME, u"C:\\one"}}).add({{qz::COLUMN_FILENAME, u"C:\\two"}});
  // This local text hides the fixture's out; rows() still writes through the member. Only the
  // order of the two paths is checked here, not the line layout of the format.
  const std::string out = rows(list);
  EXPECT_EQ(written, 2u);
  EXPECT_LT(out.find("C:\\one"), out.find("C:\\two"));
  EXPECT_NE(out.find("C:\\two"), std::string::npos);
}

// Cells of one screen row from column x on, with their attributes.
struct Cells {
  std::u16string text;
  std::vector<std::uint16_t> attributes;
};

Cells cells(int y, int x, int width) {
  Cells result;
  const auto& out = fake::state();
  for (int i = x; i < x + width; ++i) {
    // The screen is stored row after row, so a cell sits at y times the screen's width plus x.
    const os::Cell& cell = out.cells[static_cast<std::size_t>(y) * out.screen.size_x + i];
    result.text += cell.ch;
    result.attributes.push_back(cell.attribute);
  }
  return result;
}

TEST_F(RowWriterTest, ColourCoversFillAndValueOnly) {
  fake::make_console(120, 25, 50);
  options.column_color_set[COLUMN_SIZE] = 1;
  options.column_colors[COLUMN_SIZE] = 0x1E;
  show({COLUMN_NAME, COLUMN_SIZE, COLUMN_PATH});
  ListBuilder list({COLUMN_NAME, COLUMN_SIZE, COLUMN_PATH});
  list.add({{COLUMN_NAME, u"n"}, {COLUMN_SIZE, 1234}, {COLUMN_PATH, u"p"}});
  rows(list);
  // The window starts at the last fill cell of the name. Cell 30 is a separator, 31 to 44 are the
  // size's 9 fill and 5 characters, 45 is a separator and 46 the path, so 14 cells are coloured
  // and both separators stay at 7.
  const Cells row = cells(0, 29, 18);
  EXPECT_EQ(row.text, u"  " + std::u16string(9, u' ') + u"1,234 p");
  const std::vector<std::uint16_t> expected = {7,    7,    0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E,
                                               0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 7,    7};
  EXPECT_EQ(row.attributes, expected);
  // Fill and value are written under one change of colour, followed by one change back.
  EXPECT_EQ(fake::state().attribute_calls, (std::vector<std::uint16_t>{0x1E, 7}));
}

TEST_F(RowWriterTest, HighlightReturnsToTheColumnColour) {
  fake::make_console(120, 25, 50);
  options.column_color_set[COLUMN_HIGHLIGHTED_NAME] = 1;
  options.column_colors[COLUMN_HIGHLIGHTED_NAME] = 0x1E;
  show({COLUMN_HIGHLIGHTED_NAME});
  ListBuilder list({COLUMN_HIGHLIGHTED_NAME});
  list.add({{COLUMN_HIGHLIGHTED_NAME, u"re*port*.txt"}});
  rows(list);
  const Cells row = cells(0, 0, 10);
  EXPECT_EQ(row.text, u"report.txt");
  // The markers split the text in three: "re" in the column's colour, "port" in the highlight's 10
  // and ".txt" in the column's colour again. Going back to 7 after "port" would lose the colour
  // for the rest of the value.
  const std::vector<std::uint16_t> expected = {0x1E, 0x1E, 10, 10, 10, 10, 0x1E, 0x1E, 0x1E, 0x1E};
  EXPECT_EQ(row.attributes, expected);
  EXPECT_EQ(fake::state().attribute_calls, (std::vector<std::uint16_t>{0x1E, 10, 0x1E, 7}));
}

// A value whose last marker is never closed (from a service that cut it,
// or at either end of it) is highlighted to its end and no further: the
// columns and rows after it, and the console once the run is over, are
// in the attribute they had, coloured column or not.
TEST_F(RowWriterTest, UnclosedHighlightEndsWithItsValue) {
  const struct {
    const char* name;
    std::u16string value;
    bool coloured;
    std::vector<std::uint16_t> attributes;  // of "ab*c" or what it leaves, then " z"
  } cases[] = {
      {"inner", u"ab*c", false, {7, 7, 10, 7, 7}},
      {"at the end", u"abc*", false, {7, 7, 7, 7, 7}},
      {"at the start", u"*abc", false, {10, 10, 10, 7, 7}},
      {"coloured", u"ab*c", true, {0x1E, 0x1E, 10, 7, 7}},
  };
  for (const auto& c : cases) {
    fake::reset();
    out = qz::Output{};
    options = qz::Options{};
    fake::make_console(120, 25, 50);
    options.column_color_set[COLUMN_HIGHLIGHTED_NAME] = c.coloured;
    options.column_colors[COLUMN_HIGHLIGHTED_NAME] = 0x1E;
    // Three columns match the three visible letters, so the first row has no fill and its five
    // cells are the value, the separator and "z".
    options.column_widths[COLUMN_HIGHLIGHTED_NAME] = 3;
    show({COLUMN_HIGHLIGHTED_NAME, COLUMN_PATH});
    ListBuilder list({COLUMN_HIGHLIGHTED_NAME, COLUMN_PATH});
    list.add({{COLUMN_HIGHLIGHTED_NAME, c.value}, {COLUMN_PATH, u"z"}});
    // The second row shows whether a highlight left open in the first one leaks into the next
    // line.
    list.add({{COLUMN_HIGHLIGHTED_NAME, u"n"}, {COLUMN_PATH, u"p"}});
    rows(list);
    EXPECT_EQ(cells(0, 0, 5).attributes, c.attributes) << c.name;
    const std::uint16_t next = c.coloured ? 0x1E : 7;  // "n" and its fill
    EXPECT_EQ(cells(1, 0, 5).attributes, (std::vector<std::uint16_t>{next, next, next, 7, 7}))
        << c.name;
    // The attribute set on the screen and the one the writer remembers are checked separately, as
    // both have to be back at 7.
    EXPECT_EQ(fake::state().attribute, 7) << c.name;
    EXPECT_EQ(out.console.current_attribute, 7u) << c.name;
  }
}

TEST_F(RowWriterTest, RedirectedOutputGetsNoColourButTheSameLayout) {
  options.column_color_set[COLUMN_SIZE] = 1;
  options.column_colors[COLUMN_SIZE] = 0x1E;
  show({COLUMN_SIZE, COLUMN_NAME});
  ListBuilder list({COLUMN_NAME, COLUMN_SIZE});
  list.add({{COLUMN_NAME, u"n"}, {COLUMN_SIZE, 1234}});
  // The size still fills 14 columns, 9 blanks and 5 characters, so turning colour off moves
  // nothing.
  EXPECT_EQ(rows(list), spaces(9) + "1,234 n\r\n");
  EXPECT_TRUE(fake::state().attribute_calls.empty());
}

}  // namespace
