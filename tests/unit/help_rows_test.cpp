// The help is made from the switch rows: every row has its place in it or
// is marked as left out, and every switch name the help shows is a pattern
// of a row at that place. The bytes themselves are the golden's
// (fatal_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/help_text.h"
#include "cmdline/switch_rows.h"
#include "cmdline/tokenizer.h"
#include "fake_os.h"

namespace {

using qz::switches::HelpPlace;
using qz::switches::Row;

constexpr int FIRST_PLACE = static_cast<int>(HelpPlace::HEADING);
constexpr int LAST_PLACE = static_cast<int>(HelpPlace::NOTES);

std::vector<const Row*> all_rows() {
  std::vector<const Row*> rows;
  qz::switches::for_each_row([&](const Row& row) { rows.push_back(&row); });
  return rows;
}

std::string name_of(const Row& row) {
  for (const char16_t* pattern : row.patterns) {
    if (pattern != nullptr) return "-" + fake::utf8(pattern);
  }
  return "(a row without patterns)";
}

// The switch names of the lines: every comma-separated item of a line that
// is no description (a tab starts those) and starts with '-' or '/', without
// that and cut before its parameter ("-sort <name>" is "sort").
std::vector<std::u16string> shown_names(std::u16string_view lines) {
  std::vector<std::u16string> names;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find(u'\n'), lines.size());
    std::u16string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    if (line.starts_with(u'\t')) continue;
    while (!line.empty()) {
      const std::size_t comma = std::min(line.find(u", "), line.size());
      const std::u16string_view item = line.substr(0, comma);
      line.remove_prefix(std::min(comma + 2, line.size()));
      if (item.starts_with(u'-') || item.starts_with(u'/')) {
        names.emplace_back(item.substr(1, item.find_first_of(u" <") - 1));
      }
    }
  }
  return names;
}

bool named_by(const Row& row, const std::u16string& name) {
  const std::u16string token = u"-" + name;
  for (const char16_t* pattern : row.patterns) {
    if (pattern != nullptr && qz::match_switch(token.c_str(), pattern)) return true;
  }
  return false;
}

// A name cut at a placeholder, "-sort-<name>": the sort family, which is no
// row but is read by the chain all the same.
bool names_a_family(const std::u16string& name) { return name.ends_with(u'-'); }

// Everything the place writes: its rows' lines, then its own.
std::u16string lines_of(HelpPlace place) {
  std::u16string lines;
  for (const Row* row : all_rows()) {
    if (row->help.place == place && row->help.lines != nullptr) {
      lines += row->help.lines;
      lines += u'\n';
    }
  }
  return lines + qz::own_help_lines(place);
}

TEST(HelpRows, EveryRowHasAPlaceInTheHelpOrIsMarkedUnlisted) {
  const std::vector<const Row*> rows = all_rows();
  ASSERT_GT(rows.size(), 100u);
  for (const Row* row : rows) {
    EXPECT_TRUE(row->help.place != HelpPlace::NONE)
        << name_of(*row) << ": give the row its help lines, or mark it UNLISTED";
    if (row->help.place == HelpPlace::UNLISTED) {
      EXPECT_EQ(row->help.lines, nullptr) << name_of(*row) << " is unlisted but has lines";
    }
  }
}

TEST(HelpRows, EveryShownRowIsNamedAtItsPlace) {
  for (const Row* row : all_rows()) {
    const HelpPlace place = row->help.place;
    if (place == HelpPlace::UNLISTED || place == HelpPlace::NONE) continue;
    bool named = false;
    for (const std::u16string& name : shown_names(lines_of(place))) named |= named_by(*row, name);
    EXPECT_TRUE(named) << name_of(*row) << ": its place in the help names none of its patterns";
  }
}

TEST(HelpRows, EveryNameARowShowsIsOneOfItsPatterns) {
  int names = 0;
  for (const Row* row : all_rows()) {
    if (row->help.lines == nullptr) continue;
    for (const std::u16string& name : shown_names(row->help.lines)) {
      ++names;
      if (names_a_family(name)) continue;
      EXPECT_TRUE(named_by(*row, name))
          << "the lines of " << name_of(*row) << " show -" << fake::utf8(name);
    }
  }
  EXPECT_GT(names, 100);
}

// A place's own lines name the rows of that place, when it has any, and no
// row at all when it has none: a row's help is not kept apart from the row.
TEST(HelpRows, EveryNameAPlaceShowsIsARowOfThatPlaceOrOfNone) {
  const std::vector<const Row*> rows = all_rows();
  for (int p = FIRST_PLACE; p <= LAST_PLACE; ++p) {
    const auto place = static_cast<HelpPlace>(p);
    bool has_rows = false;
    for (const Row* row : rows) has_rows |= row->help.place == place;
    for (const std::u16string& name : shown_names(qz::own_help_lines(place))) {
      bool at_place = false, anywhere = false;
      for (const Row* row : rows) {
        const bool named = named_by(*row, name);
        at_place |= named && row->help.place == place;
        anywhere |= named;
      }
      if (has_rows) {
        EXPECT_TRUE(at_place) << "place " << p << " shows -" << fake::utf8(name);
      } else {
        EXPECT_FALSE(anywhere) << "place " << p << " shows -" << fake::utf8(name)
                               << ", which a row takes: its help belongs on that row";
      }
    }
  }
}

TEST(HelpRows, EveryPlaceWritesSomething) {
  for (int p = FIRST_PLACE; p <= LAST_PLACE; ++p) {
    EXPECT_FALSE(lines_of(static_cast<HelpPlace>(p)).empty()) << "place " << p;
  }
}

// The names are read as a user reads them: parameters and placeholders are
// no part of a name.
TEST(HelpRows, ShownNamesAreTheSwitchesOfTheLines) {
  EXPECT_EQ(shown_names(u"-r <search>, -regex <search>\n\tSearch using -x."),
            (std::vector<std::u16string>{u"r", u"regex"}));
  EXPECT_EQ(shown_names(u"-sort <name[-a|-d]>, -sort-<name>[-a|-d]"),
            (std::vector<std::u16string>{u"sort", u"sort-"}));
  EXPECT_EQ(shown_names(u"/on, /o-n\nUse ^ to escape \\, &, |\n-x"),
            (std::vector<std::u16string>{u"on", u"o-n", u"x"}));
  EXPECT_TRUE(names_a_family(u"sort-"));
}

}  // namespace
