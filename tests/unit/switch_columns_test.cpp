/*
 * Runs command lines through the switch table and checks what they do to the column options:
 * widths, colours, and which columns are listed in what order. Three tests go through hand-written
 * cases, with a SetUp before each, and compare every column's value or the whole list, so a switch
 * that reaches a wrong column fails. The last takes its switch names from the help texts
 * themselves, so the help and the patterns are checked against each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmdline/column_switches.h"
#include "cmdline/switch_table.h"
#include "switch_fixture.h"

namespace {

using namespace qz;
using switch_test::SwitchTableTest;

// A width given for id 0, 1 or 2 also lands on 3, 4 or 5, its highlighted variant; ids from 6 up
// change alone. Widths stay within 0 to 200: 250 becomes 200, and 4294967295 is read as the signed
// value -1 and becomes 0.
TEST_F(SwitchTableTest, WidthsAreClampedAndCopiedToTheHighlightedVariant) {
  struct Case {
    const char16_t* args;
    std::vector<std::uint32_t> ids;
    std::int32_t width;
  };
  const Case cases[] = {
      {u"-file-name-width 20", {0, 3}, 20},
      {u"-filename-width 21", {0, 3}, 21},
      {u"-file-name-wide 22", {0, 3}, 22},
      {u"-name-width 20", {1, 4}, 20},
      {u"-name-wide 23", {1, 4}, 23},
      {u"-path-width 24", {2, 5}, 24},
      {u"-path-wide 25", {2, 5}, 25},
      {u"-extension-width 9", {6}, 9},
      {u"-ext-wide 8", {6}, 8},
      {u"-size-width 250", {7}, 200},
      {u"-size-wide 4294967295", {7}, 0},
      {u"-date-created-width 5", {8}, 5},
      {u"-dc-wide 6", {8}, 6},
      {u"-dm-width 7", {9}, 7},
      {u"-date-modified-wide 3", {9}, 3},
      {u"-da-width 11", {10}, 11},
      {u"-date-accessed-width 12", {10}, 12},
      {u"-attributes-width 13", {11}, 13},
      {u"-attributes-wide 14", {11}, 14},
      {u"-file-list-filename-width 12", {12}, 12},
      {u"-file-list-file-name-wide 15", {12}, 15},
      {u"-run-count-width 16", {13}, 16},
      {u"-date-run-wide 17", {14}, 17},
      {u"-rc-width 18", {15}, 18},
      {u"-date-recently-changed-wide 19", {15}, 19},
  };
  for (const Case& c : cases) {
    SetUp();
    // ASSERT leaves the test at the first command line that fails, so later cases do not run.
    ASSERT_EQ(exit_code(c.args), 0u) << fake::utf8(c.args);
    for (std::uint32_t id = 0; id < COLUMN_COUNT; ++id) {
      const bool changed = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
      EXPECT_EQ(options.column_widths[id], changed ? c.width : default_column_widths[id])
          << fake::utf8(c.args) << " id " << id;
    }
  }
}

// Of the three columns with a highlighted variant, the filename alone passes its colour on, from 0
// to 3; -name-color changes just 1. 0x1000C keeps its low 16 bits, 0x000C, which is 12.
TEST_F(SwitchTableTest, ColoursKeepTheLow16BitsAndOnlyTheFilenameIsCopied) {
  struct Case {
    const char16_t* args;
    std::vector<std::uint32_t> ids;
    std::uint16_t color;
  };
  const Case cases[] = {
      {u"-filename-color 12", {0, 3}, 12},
      {u"-name-color 12", {1}, 12},
      {u"-path-color 0", {2}, 0},
      {u"-extension-color 1", {6}, 1},
      {u"-size-color 0x1000C", {7}, 12},
      {u"-date-created-color 2", {8}, 2},
      {u"-dc-color 3", {8}, 3},
      {u"-dm-color 4", {9}, 4},
      {u"-date-modified-color 5", {9}, 5},
      {u"-da-color 6", {10}, 6},
      {u"-date-accessed-color 7", {10}, 7},
      {u"-attributes-color 8", {11}, 8},
      {u"-attribs-color 9", {11}, 9},
      {u"-attrib-color 10", {11}, 10},
      {u"-file-list-filename-color 11", {12}, 11},
      {u"-run-count-color 12", {13}, 12},
      {u"-date-run-color 13", {14}, 13},
      {u"-rc-color 14", {15}, 14},
      {u"-date-recently-changed-color 65535", {15}, 65535},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(exit_code(c.args), 0u) << fake::utf8(c.args);
    for (std::uint32_t id = 0; id < COLUMN_COUNT; ++id) {
      const bool changed = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
      // The flag is checked apart from the value, since -path-color 0 stores the same 0 that an
      // unset column has.
      EXPECT_EQ(options.column_color_set[id], changed ? 1 : 0) << fake::utf8(c.args) << " " << id;
      EXPECT_EQ(options.column_colors[id], changed ? c.color : 0) << fake::utf8(c.args);
    }
  }
}

// Columns are listed in the order they are named, and naming one again moves it to the end: -name
// -size -name gives 7,1. Different names for one column count as the same one, so -dc is undone by
// -no-date-created, and hiding a column that is not listed is no error.
TEST_F(SwitchTableTest, ColumnSwitchesInCommandLineOrder) {
  struct Case {
    const char16_t* args;
    std::vector<std::uint32_t> ids;
  };
  const Case cases[] = {
      {u"-size -name -dm", {7, 1, 9}},
      {u"-name -size -name", {7, 1}},
      {u"-full-path-and-name -path-column -name", {0, 2, 1}},
      {u"-path-and-name -filename-column", {0}},
      {u"-filename-column -no-path-and-name", {}},
      {u"-path-column -no-path-column", {}},
      {u"-name -no-name", {}},
      {u"-full-path-and-name -no-full-path-and-name", {}},
      {u"-path-and-name -no-filename-column", {}},
      {u"-extension -ext", {6}},
      {u"-ext -no-extension", {}},
      {u"-extension -no-ext", {}},
      {u"-size -no-size", {}},
      {u"-date-created -dc", {8}},
      {u"-dc -no-date-created", {}},
      {u"-date-created -no-dc", {}},
      {u"-date-modified -no-dm", {}},
      {u"-dm -no-date-modified", {}},
      {u"-date-accessed -da -no-da", {}},
      {u"-da -no-date-accessed", {}},
      {u"-attributes -attribs -attrib", {11}},
      {u"-attrib -no-attributes", {}},
      {u"-attributes -no-attribs", {}},
      {u"-attribs -no-attrib", {}},
      {u"-file-list-file-name -flfn", {12}},
      {u"-flfn -no-file-list-file-name", {}},
      {u"-file-list-file-name -no-flfn", {}},
      {u"-run-count -no-run-count", {}},
      {u"-run-count -date-run", {13, 14}},
      {u"-date-run -no-date-run", {}},
      {u"-date-recently-changed -rc -drc -recent-change", {15}},
      {u"-rc -no-date-recently-changed", {}},
      {u"-drc -no-rc", {}},
      {u"-recent-change -no-drc", {}},
      {u"-date-recently-changed -no-recent-change", {}},
      {u"-no-size", {}},
      // Not a column switch: the leading-zero switches come first.
      {u"-size -no-size-leading-zero", {7}},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(exit_code(c.args), 0u) << fake::utf8(c.args);
    EXPECT_EQ(columns(), c.ids) << fake::utf8(c.args);
  }
}

// The help's own spellings, split at ", " and with their parameter's name
// taken off.
std::vector<std::u16string> switches_named(std::u16string_view line, std::u16string_view param) {
  std::vector<std::u16string> names;
  // The bound includes the size so that the loop runs once even for an empty line. For "-ab, -cd"
  // the names end at 3 and 8; the start then becomes 10, past the size of 8, and the loop stops.
  for (std::size_t start = 0; start <= line.size();) {
    std::size_t end = line.find(u", ", start);
    if (end == std::u16string_view::npos) end = line.size();
    std::u16string_view name = line.substr(start, end - start);
    EXPECT_TRUE(name.ends_with(param)) << fake::utf8(std::u16string(line));
    // EXPECT does not stop the test, so a name without the parameter is reported above and then
    // kept whole.
    if (name.ends_with(param)) name.remove_suffix(param.size());
    names.emplace_back(name);
    start = end + 2;
  }
  return names;
}

// Every switch the help names for a column shows, hides, colours or widens
// that column: a help line that drifts from the patterns fails here.
TEST_F(SwitchTableTest, EverySwitchTheHelpNamesForAColumnReachesIt) {
  for (const ColumnSwitches& row : column_switches_in_show_order()) {
    for (const std::u16string& name : switches_named(row.show_help, u"")) {
      SetUp();
      ASSERT_EQ(exit_code(name), 0u) << fake::utf8(name);
      EXPECT_EQ(columns(), std::vector<std::uint32_t>{row.id}) << fake::utf8(name);
      // The name brings its own dash, so -size becomes -no-size. No SetUp comes between, so this
      // runs after the column was shown.
      ASSERT_EQ(exit_code(u"-no" + name), 0u) << fake::utf8(name);
      EXPECT_TRUE(columns().empty()) << fake::utf8(name);
    }
    for (const std::u16string& name : switches_named(row.color_help, u" <color>")) {
      SetUp();
      ASSERT_EQ(exit_code(name + u" 9"), 0u) << fake::utf8(name);
      EXPECT_EQ(options.column_color_set[row.id], 1) << fake::utf8(name);
      EXPECT_EQ(options.column_colors[row.id], 9) << fake::utf8(name);
    }
    for (const std::u16string& name : switches_named(row.width_help, u" <width>")) {
      SetUp();
      ASSERT_EQ(exit_code(name + u" 9"), 0u) << fake::utf8(name);
      // No column has 9 as its default width, so finding it here shows that the switch arrived.
      EXPECT_EQ(options.column_widths[row.id], 9) << fake::utf8(name);
    }
  }
}

}  // namespace
