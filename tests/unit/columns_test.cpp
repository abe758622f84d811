/*
 * Checks the column list and the rules that rewrite it before output: adding, removing and finding
 * ids, clamping widths, turning sort codes to a direction, and settling the final columns for the
 * console and then for an export. Lists are built through add_column and compared as vectors, so
 * both content and order count. The finalisation test runs its two steps in sequence on the same
 * options, since the export step starts from what the console step left.
 */
#include "model/columns.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "model/column_rules.h"
#include "model/options.h"

namespace {

using namespace qz;

// Copies only the first `count` entries; what lies behind them in the array is not part of the
// list.
std::vector<std::uint32_t> ids_of(const ColumnList& list) {
  return std::vector<std::uint32_t>(list.ids, list.ids + list.count);
}

// Goes through add_column, so a repeated id ends up once, at its last position.
ColumnList list_of(std::initializer_list<std::uint32_t> ids) {
  ColumnList list;
  for (std::uint32_t id : ids) add_column(list, id);
  return list;
}

using Ids = std::vector<std::uint32_t>;

TEST(ColumnList, AddMovesAnIdAlreadyShownToTheEnd) {
  EXPECT_EQ(ids_of(list_of({COLUMN_NAME, COLUMN_SIZE, COLUMN_NAME})),
            (Ids{COLUMN_SIZE, COLUMN_NAME}));
  EXPECT_EQ(ids_of(list_of({7, 1, 7})), (Ids{1, 7}));
}

TEST(ColumnList, NeverHoldsMoreThanEveryColumnOnce) {
  constexpr std::uint32_t last = COLUMN_COUNT - 1;
  ColumnList list;
  for (int round = 0; round < 3; ++round) {
    // Each round adds the ids from the highest down to 0. From the second round on every add is a
    // move to the end, so the order after a round is the same and the count does not grow.
    for (std::uint32_t id = 0; id <= last; ++id) add_column(list, last - id);
  }
  // Ids from COLUMN_COUNT upwards are ignored, which keeps them out of a list that is already
  // full.
  add_column(list, COLUMN_COUNT);
  add_column(list, 0xFFFFFFFF);
  // Must hold before the entry at `last` is read.
  ASSERT_EQ(list.count, COLUMN_COUNT);
  EXPECT_EQ(list.ids[0], last);
  EXPECT_EQ(list.ids[last], 0u);
}

TEST(ColumnList, RemoveClosesTheGapAndKeepsTheOrder) {
  ColumnList list = list_of({COLUMN_SIZE, COLUMN_NAME, COLUMN_DATE_MODIFIED});
  remove_column(list, COLUMN_NAME);
  EXPECT_EQ(ids_of(list), (Ids{COLUMN_SIZE, COLUMN_DATE_MODIFIED}));
  // Removing an id the list does not hold changes nothing.
  remove_column(list, COLUMN_PATH);
  EXPECT_EQ(ids_of(list), (Ids{COLUMN_SIZE, COLUMN_DATE_MODIFIED}));
  remove_column(list, COLUMN_DATE_MODIFIED);
  remove_column(list, COLUMN_SIZE);
  EXPECT_EQ(list.count, 0);
}

TEST(ColumnList, FindGivesTheIndexOrMinusOne) {
  const ColumnList list = list_of({COLUMN_SIZE, COLUMN_NAME});
  EXPECT_EQ(find_column(list, COLUMN_SIZE), 0);
  EXPECT_EQ(find_column(list, COLUMN_NAME), 1);
  EXPECT_EQ(find_column(list, COLUMN_FILENAME), -1);
}

TEST(ColumnWidths, ClampedToZeroThrough200) {
  EXPECT_EQ(clamp_width(250), 200);
  EXPECT_EQ(clamp_width(200), 200);
  EXPECT_EQ(clamp_width(0), 0);
  EXPECT_EQ(clamp_width(-3), 0);
  // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(clamp_width(-2147483647 - 1), 0);
  EXPECT_EQ(clamp_width(47), 47);
}

TEST(SortCodes, DirectionChangesOnlyCodesOfTheOtherDirection) {
  struct Case {
    std::uint32_t sort, ascending, descending;
  };
  // Codes 1 to 26 form pairs, odd ascending and even descending: 13 and 14 turn into each other. 0
  // and codes above 26 have no partner and pass unchanged.
  const Case cases[] = {
      {1, 1, 2},    {2, 1, 2}, {13, 13, 14}, {14, 13, 14}, {25, 25, 26},
      {26, 25, 26}, {0, 0, 0}, {27, 27, 27}, {28, 28, 28}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_sort_ascending(c.sort), c.ascending) << c.sort;
    EXPECT_EQ(make_sort_descending(c.sort), c.descending) << c.sort;
  }
}

TEST(SortDirection, AppliedFromSortAscending) {
  struct Case {
    std::uint32_t sort;
    std::int32_t sort_ascending;
    std::uint32_t sent;
  };
  // A positive value asks for ascending, a negative one for descending, and 0 leaves the code as
  // it is: 14 becomes 13 with 1 but stays 14 with 0.
  const Case cases[] = {
      {14, 1, 13}, {14, 0, 14}, {1, -1, 2}, {6, 1, 5}, {0, 1, 0}, {27, -1, 27}, {3, -1, 4},
  };
  for (const Case& c : cases) {
    Options options;
    options.sort = c.sort;
    options.sort_ascending = c.sort_ascending;
    apply_sort_direction(options);
    EXPECT_EQ(options.sort, c.sent) << c.sort << " " << c.sort_ascending;
  }
}

TEST(ColumnFinalisation, DefaultColumnHighlightAndExport) {
  struct Case {
    Ids chosen;
    bool highlight;
    Ids on_console;
    Ids in_export;
  };
  // Ids 0, 1 and 2 have highlighted forms 3, 4 and 5. A list without any of 0, 1 or 2 gets 0
  // appended, so {7, 9} becomes {7, 9, 0}; highlighting then turns {7, 2} into {7, 5}, and the
  // export turns it back.
  const Case cases[] = {
      {{}, false, {0}, {0}},
      {{}, true, {3}, {0}},
      {{7, 9}, false, {7, 9, 0}, {7, 9, 0}},
      {{1, 7}, false, {1, 7}, {1, 7}},
      {{7, 2}, true, {7, 5}, {7, 2}},
      {{0, 1, 2, 7}, true, {3, 4, 5, 7}, {0, 1, 2, 7}},
      // Highlighted ids alone do not count as a name column.
      {{4}, false, {4, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    Options options;
    for (std::uint32_t id : c.chosen) add_column(options.columns, id);
    options.highlight = c.highlight;
    finalise_default_and_highlight(options);
    EXPECT_EQ(ids_of(options.columns), c.on_console);
    // Set here so that the check below shows the export step clearing it.
    options.pause = 1;
    finalise_for_export(options);
    EXPECT_EQ(ids_of(options.columns), c.in_export);
    EXPECT_EQ(options.pause, 0u);
  }
}

// The vfl line is "Filename,Size,Date Modified,Date Created,Attributes" and
// its probes go in that order.
TEST(ColumnTable, VflValuesComeInTheOrderTheProbesAreSent) {
  // The two tables are paired by position: probe kind 4 belongs to the modified date and 3 to the
  // created date. Reordering one without the other would assign answers to the wrong columns.
  EXPECT_EQ(Ids(vfl_value_columns.begin(), vfl_value_columns.end()),
            (Ids{COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_DATE_CREATED, COLUMN_ATTRIBUTES}));
  EXPECT_EQ(std::vector<int>(vfl_probe_kinds.begin(), vfl_probe_kinds.end()),
            (std::vector<int>{1, 4, 3, 6}));
}

}  // namespace
