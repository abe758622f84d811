// NO_COLOR against the test double: set and not empty, no attribute
// reaches the console (no call, no coloured cell of the Pager), whatever
// colours the options ask for; unset or empty, the colours are as before.
// The text and its layout are the same either way.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "list_builder.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/pager_line.h"
#include "writers/output.h"
#include "writers/pager.h"
#include "writers/row_writer.h"

namespace qz {
namespace {

using listtest::ListBuilder;

// The user's console colours: not the attribute 7 of a fresh console.
constexpr std::uint16_t DEFAULT = 0x1F;

struct Environment {
  const char* name;
  std::optional<std::u16string> no_color;
  bool colors;
};

const Environment ENVIRONMENTS[] = {
    {"unset", std::nullopt, true},
    {"empty", u"", true},
    {"one", u"1", false},
    {"zero", u"0", false},
    {"long", u"no colours on this console, please", false},
};

enum class Path { ROWS, PAGER };

std::vector<std::uint16_t> attributes_of(const std::vector<os::Cell>& cells) {
  std::vector<std::uint16_t> out;
  for (const os::Cell& cell : cells) out.push_back(cell.attribute);
  return out;
}

class NoColor : public ::testing::TestWithParam<std::tuple<Environment, Path>> {
 protected:
  const Environment& environment() const { return std::get<0>(GetParam()); }
  Path path() const { return std::get<1>(GetParam()); }

  // A console of the user's colours, NO_COLOR as the case has it, and
  // colours asked for every column and the highlight, as saved settings
  // or switches give them.
  void SetUp() override {
    fake::reset();
    fake::make_console(80, 25, 50);
    fake::set_console_attribute(DEFAULT);
    fake::state().stdin_is_console = true;
    if (environment().no_color) fake::state().environment[u"NO_COLOR"] = *environment().no_color;
    probe_console(out.console);
    for (int id = 0; id < COLUMN_COUNT; ++id) {
      options.column_color_set[id] = 1;
      options.column_colors[id] = 0x4E;
    }
    options.highlight_color = 0x2A;
    options.columns.ids[0] = COLUMN_HIGHLIGHTED_NAME;
    options.columns.ids[1] = COLUMN_SIZE;
    options.columns.count = 2;
  }

  void write(ListBuilder& list) {
    if (path() == Path::PAGER) {
      run_pager(options, out, list.open());
    } else {
      write_rows(options, out, list.open(), 0, 10);
    }
  }

  // The attributes of the first `width` cells of a screen row.
  static std::vector<std::uint16_t> attributes(int y, int width) {
    const auto& cells = fake::state().cells;
    const auto row = cells.begin() + y * fake::state().screen.size_x;
    return attributes_of(std::vector<os::Cell>(row, row + width));
  }

  Options options;
  Output out;
};

TEST_P(NoColor, ColoursReachTheConsoleOnlyWithoutIt) {
  ListBuilder list({COLUMN_HIGHLIGHTED_NAME, COLUMN_SIZE});
  list.add({{COLUMN_HIGHLIGHTED_NAME, u"re*port*.txt"}, {COLUMN_SIZE, 1234}});
  list.add({{COLUMN_HIGHLIGHTED_NAME, u"a**b"}, {COLUMN_SIZE, 5}});
  write(list);
  // The markers are gone and the grid is the same with colours or without.
  const std::u16string first =
      u"report.txt" + std::u16string(20, u' ') + u" " + std::u16string(9, u' ') + u"1,234";
  EXPECT_EQ(fake::screen_row(0).substr(0, 45), first);
  EXPECT_EQ(fake::screen_row(1).substr(0, 45),
            u"a*b" + std::u16string(27, u' ') + u" " + std::u16string(13, u' ') + u"5");
  const std::vector<std::uint16_t> cells = attributes(0, 45);
  if (environment().colors) {
    // Column colour, highlight, column colour; the separator and the rest
    // of the row in the console's own.
    std::vector<std::uint16_t> expected(45, DEFAULT);
    for (int x = 0; x < 30; ++x) expected[x] = 0x4E;
    for (int x = 2; x < 6; ++x) expected[x] = 0x2A;
    for (int x = 31; x < 45; ++x) expected[x] = 0x4E;
    EXPECT_EQ(cells, expected);
  } else {
    EXPECT_EQ(cells, std::vector<std::uint16_t>(45, DEFAULT));
    EXPECT_EQ(attributes(1, 45), std::vector<std::uint16_t>(45, DEFAULT));
    EXPECT_TRUE(fake::state().attribute_calls.empty());
    EXPECT_EQ(out.console.current_attribute, DEFAULT);
  }
  // Rows call for colours on the console; the Pager only colours cells.
  EXPECT_EQ(!fake::state().attribute_calls.empty(), environment().colors && path() == Path::ROWS);
  // Asked once, by the probe at start-up.
  EXPECT_EQ(fake::state().environment_reads, std::vector<std::u16string>{u"NO_COLOR"});
}

INSTANTIATE_TEST_SUITE_P(Environments, NoColor,
                         ::testing::Combine(::testing::ValuesIn(ENVIRONMENTS),
                                            ::testing::Values(Path::ROWS, Path::PAGER)),
                         [](const ::testing::TestParamInfo<NoColor::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Path::PAGER ? "_Pager" : "_Rows");
                         });

// The primitives alone: with NO_COLOR set an attribute asked for is not
// applied, and the Pager's line keeps the default attribute in its cells.
TEST(NoColorPrimitives, AttributesAskedForAreNotApplied) {
  fake::reset();
  fake::make_console(10, 25, 50);
  fake::state().environment[u"NO_COLOR"] = u"1";
  ConsoleState console;
  probe_console(console);
  EXPECT_FALSE(console.colors_shown);
  set_attribute(console, 0x4E);
  write_highlighted(console, u"x*y*z", 0x2A, 0x4E);
  EXPECT_TRUE(fake::state().attribute_calls.empty());
  for (const fake::ConsoleWrite& write : fake::state().console_writes) {
    EXPECT_EQ(write.attribute, 7);
  }
  std::vector<os::Cell> cells(10, os::Cell{u'.', 0});
  PagerLineSink line(console, cells, 0, 0x2A);
  line.attribute(0x4E);
  line.highlighted(u"x*y*z");
  line.end_row();
  EXPECT_EQ(attributes_of(cells), std::vector<std::uint16_t>(10, 7));
}

// Redirected output, with NO_COLOR or without, never asks the environment
// and never calls for a colour.
TEST(NoColorPrimitives, RedirectedOutputIsUnchanged) {
  fake::reset();
  ConsoleState console;
  probe_console(console);
  EXPECT_FALSE(console.colors_shown);
  write_highlighted(console, u"x*y*z", 0x2A, 0x4E);
  EXPECT_TRUE(fake::state().attribute_calls.empty());
  EXPECT_TRUE(fake::state().environment_reads.empty());
}

}  // namespace
}  // namespace qz
