/*
 * Runs short command lines through the switch table and compares what each leaves behind: fields
 * of the options, search text, filter text, created or deleted files, console bytes and the exit
 * code. Most tests are tables of cases looped over the fixture, whose apply() reads tokens one by
 * one until the text is used up or a switch ends the run. Such loops reset the fixture themselves
 * before each case, then prepare any state, run, and only then look at the results. Two tests need
 * no fixture: one scans a raw command line for the switch that ignores the settings file, the
 * other checks the format rows against each other.
 */
#include "cmdline/switch_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmdline/switch_rows.h"
#include "cmdline/tokenizer.h"
#include "switch_fixture.h"

namespace {

using namespace qz;
using switch_test::SwitchTableTest;

// The lambda captures nothing, so it converts to the plain function pointer that FieldCase stores.
// Widening to 64 bits lets one column hold fields of different types: a limit of 0xFFFFFFFF stays
// 4294967295 and cannot pass for a sort direction of -1.
#define FIELD(name) [](const Options& o) { return static_cast<std::int64_t>(o.name); }

// One command line, the option to read after it, and the value expected there. A switch that
// affects two options gets a row for each, as -empty-search-help does, which also clears
// hide_empty_search_results.
struct FieldCase {
  const char16_t* args;
  std::int64_t (*field)(const Options&);
  std::int64_t value;
};

// Rows with two switches prove that the later one wins, or that the two are independent: "-timeout
// 50 -notimeout" ends at 0, while "-reply-timeout 9 -notimeout" keeps 9. A "-no-" row first turns
// its option on where the default alone could satisfy the check.
TEST_F(SwitchTableTest, OptionSwitchesSetTheirField) {
  const FieldCase cases[] = {
      {u"-i", FIELD(match_case), 1},
      {u"/case", FIELD(match_case), 1},
      {u"-case -no-i", FIELD(match_case), 0},
      {u"-case -nocase", FIELD(match_case), 0},
      {u"-a", FIELD(match_diacritics), 1},
      {u"-diacritics", FIELD(match_diacritics), 1},
      {u"-a -no-a", FIELD(match_diacritics), 0},
      {u"-a -no-diacritics", FIELD(match_diacritics), 0},
      {u"-highlight-color 0x1F", FIELD(highlight_color), 31},
      {u"-highlight", FIELD(highlight), 1},
      {u"-highlight -no-highlight", FIELD(highlight), 0},
      {u"-m3u", FIELD(output_format), 4},
      {u"-m3u8", FIELD(output_format), 5},
      {u"-csv", FIELD(output_format), 1},
      {u"-vfl", FIELD(output_format), 2},
      {u"-txt", FIELD(output_format), 3},
      {u"-json", FIELD(output_format), 6},
      {u"/json", FIELD(output_format), 6},
      {u"-w", FIELD(match_whole_word), 1},
      {u"-ww", FIELD(match_whole_word), 1},
      {u"-whole-word", FIELD(match_whole_word), 1},
      {u"/wholewords", FIELD(match_whole_word), 1},
      {u"-w -no-w", FIELD(match_whole_word), 0},
      {u"-w -no-ww", FIELD(match_whole_word), 0},
      {u"-w -no-whole-word", FIELD(match_whole_word), 0},
      {u"-w -no-whole-words", FIELD(match_whole_word), 0},
      {u"-p", FIELD(match_path), 1},
      {u"-match-path", FIELD(match_path), 1},
      {u"-p -no-p", FIELD(match_path), 0},
      {u"-size-leading-zero", FIELD(size_leading_zero), 1},
      {u"-size-leading-zero -no-size-leading-zero", FIELD(size_leading_zero), 0},
      {u"-run-count-leading-zero", FIELD(run_count_leading_zero), 1},
      {u"-run-count-leading-zero -no-run-count-leading-zero", FIELD(run_count_leading_zero), 0},
      {u"-no-digit-grouping", FIELD(digit_grouping), 0},
      {u"-nodigitgrouping -digit-grouping", FIELD(digit_grouping), 1},
      {u"-size-format 3", FIELD(size_format), 3},
      {u"-date-format 0x2", FIELD(date_format), 2},
      {u"-date-format 77", FIELD(date_format), 77},
      {u"-pause", FIELD(pause), 1},
      {u"-more", FIELD(pause), 1},
      {u"-pause -no-pause", FIELD(pause), 0},
      {u"-more -no-more", FIELD(pause), 0},
      {u"-hide-empty-search-results -empty-search-help", FIELD(empty_search_help), 1},
      {u"-hide-empty-search-results -empty-search-help", FIELD(hide_empty_search_results), 0},
      {u"-empty-search-help -hide-empty-search-results", FIELD(hide_empty_search_results), 1},
      {u"-empty-search-help -hide-empty-search-results", FIELD(empty_search_help), 0},
      {u"-empty-search-help -no-empty-search-help", FIELD(empty_search_help), 0},
      {u"-hide-empty-search-results -no-hide-empty-search-results",
       FIELD(hide_empty_search_results), 0},
      {u"-save-settings", FIELD(save_settings), 1},
      {u"-sort-ascending", FIELD(sort_ascending), 1},
      {u"-sort-descending", FIELD(sort_ascending), -1},
      {u"-ipc1", FIELD(ipc_versions), 1},
      {u"-ipc2", FIELD(ipc_versions), 2},
      {u"-n 5", FIELD(max_results), 5},
      {u"-max-results 0x10", FIELD(max_results), 16},
      {u"-n 0", FIELD(max_results), 0},
      {u"-o 7", FIELD(offset), 7},
      {u"-offset 100", FIELD(offset), 100},
      {u"-time-out 2000", FIELD(timeout), 2000},
      {u"-timeout 50", FIELD(timeout), 50},
      {u"-timeout 50 -notimeout", FIELD(timeout), 0},
      {u"-reply-timeout 500", FIELD(reply_timeout), 500},
      {u"-replytimeout 0x20", FIELD(reply_timeout), 32},
      {u"/reply-time-out 9 -timeout 50", FIELD(reply_timeout), 9},
      {u"-timeout 50 -reply-timeout 9", FIELD(timeout), 50},
      {u"-reply-timeout 9 -notimeout", FIELD(reply_timeout), 9},
      {u"-reply-timeout 1000 -no-reply-timeout", FIELD(reply_timeout), 0},
      {u"-replytimeout 9 /noreplytimeout", FIELD(reply_timeout), 0},
      {u"-no-reply-time-out -reply-timeout 7", FIELD(reply_timeout), 7},
      {u"-timeout 50 -no-reply-timeout", FIELD(timeout), 50},
      {u"-get-result-count", FIELD(get_result_count), 1},
      {u"-has-results", FIELD(has_results), 1},
      {u"/hasresults -no-has-results", FIELD(has_results), 0},
      {u"-utf8", FIELD(utf8_output), 1},
      {u"-utf-8", FIELD(utf8_output), 1},
      {u"-utf8 -no-utf8", FIELD(utf8_output), 0},
      {u"-no-settings", FIELD(save_settings), 0},
      {u"-n 0xffffffff", FIELD(max_results), 0xFFFFFFFF},
      {u"-n 4294967295", FIELD(max_results), 0xFFFFFFFF},
      {u"-n 007", FIELD(max_results), 7},
      // Parameters lose their quotes.
      {u"-n \"12\"", FIELD(max_results), 12},
  };
  for (const FieldCase& c : cases) {
    // GoogleTest calls SetUp once for the whole test, not for each row. Without this call a row
    // would start with the options, search text and fake system state of the row before, and
    // "-case" could make a later match_case row pass by itself.
    SetUp();
    // An unexpected fatal error stops the test here, because the options of a run that broke off
    // say nothing about the switch.
    ASSERT_EQ(exit_code(c.args), 0u) << fake::utf8(c.args);
    EXPECT_EQ(c.field(options), c.value) << fake::utf8(c.args);
    // Empty search text shows that the switch and its parameter were both consumed; a token taken
    // for a search word would turn up here.
    EXPECT_EQ(search(), u"") << fake::utf8(c.args);
  }
}

// The short /o forms set both code and direction, so /on gives 1 and 1 while /o-n gives 2 and -1.
// A name without a suffix sets only the code: "-sort size" gives 6 and keeps a saved direction of
// 1, and -s gives 3 with either saved direction.
TEST_F(SwitchTableTest, SortSwitchesAndTheirOrder) {
  struct Case {
    const char16_t* args;
    std::int32_t saved_direction;  // as if from the settings file
    std::uint32_t sort;
    std::int32_t sort_ascending;
  };
  const Case cases[] = {
      {u"/on", 0, 1, 1},
      {u"/o-n", 0, 2, -1},
      {u"/os", 0, 5, 1},
      {u"/o-s", 0, 6, -1},
      {u"/oe", 0, 7, 1},
      {u"/o-e", 0, 8, -1},
      {u"/od", 0, 13, 1},
      {u"/o-d", 0, 14, -1},
      {u"-s", -1, 3, -1},
      {u"-s", 1, 3, 1},
      {u"-sort datemodified-descending", 0, 14, -1},
      {u"-sort size", 1, 6, 1},
      {u"-sort \"name-ascending\"", 0, 1, 1},
      {u"-sort-size", -1, 6, -1},
      {u"-sort-size-ascending", 0, 6, 1},
      {u"-sortsizedescending", 1, 6, -1},
      {u"/sort-dm", 0, 14, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    // This must follow SetUp, which replaces the options with fresh ones and would wipe out the
    // saved direction.
    options.sort_ascending = c.saved_direction;
    ASSERT_EQ(exit_code(c.args), 0u) << fake::utf8(c.args);
    EXPECT_EQ(options.sort, c.sort) << fake::utf8(c.args);
    EXPECT_EQ(options.sort_ascending, c.sort_ascending) << fake::utf8(c.args);
  }
}

// Crosses 22 names with 3 suffixes and 2 forms, 132 command lines in all. Aliases such as ext and
// extension must give the same code, and a suffix must change the direction but never the code.
TEST_F(SwitchTableTest, EverySortNameWithEverySuffixInBothForms) {
  struct Name {
    const char16_t* name;
    std::uint32_t code;
  };
  const Name names[] = {
      {u"name", 1},
      {u"path", 3},
      {u"size", 6},
      {u"extension", 7},
      {u"ext", 7},
      {u"date-created", 12},
      {u"dc", 12},
      {u"date-modified", 14},
      {u"dm", 14},
      {u"attributes", 15},
      {u"attribs", 15},
      {u"attrib", 15},
      {u"file-list-file-name", 17},
      {u"run-count", 20},
      {u"recent-change", 22},
      {u"date-recently-changed", 22},
      {u"rc", 22},
      {u"drc", 22},
      {u"date-accessed", 24},
      {u"da", 24},
      {u"date-run", 26},
      {u"daterun", 26},
  };
  struct Suffix {
    const char16_t* text;
    std::int32_t direction;
  };
  // The empty suffix expects 7, the value stored before each run. No suffix writes a 7, so a
  // direction left alone can be told from one set to 1 or -1.
  const Suffix suffixes[] = {{u"", 7}, {u"-ascending", 1}, {u"-descending", -1}};
  for (const Name& n : names) {
    for (const Suffix& s : suffixes) {
      // The same request as one token and as a switch with a parameter: "-sort-size-descending"
      // against "-sort size-descending".
      const std::u16string family = u"-sort-" + std::u16string(n.name) + s.text;
      const std::u16string parameter = u"-sort " + std::u16string(n.name) + s.text;
      for (const std::u16string& args : {family, parameter}) {
        SetUp();
        options.sort_ascending = 7;  // a bare name leaves it as it was
        ASSERT_EQ(exit_code(args), 0u) << fake::utf8(args);
        EXPECT_EQ(options.sort, n.code) << fake::utf8(args);
        EXPECT_EQ(options.sort_ascending, s.direction) << fake::utf8(args);
      }
    }
  }
}

// Search words and filters gather in separate buffers, and each row checks both, so text that
// lands in the wrong one fails twice. Quotes around a search word are kept, and they also stop
// "-case" from being read as a switch.
TEST_F(SwitchTableTest, SearchItemsAndFilters) {
  struct Case {
    const char16_t* args;
    const char16_t* search;
    const char16_t* filters;
  };
  // Attribute letters after a dash are negated, so /ahs-r becomes "attrib:hs !attrib:r";
  // upper-case /AH is no switch and stays a search word. A path is made full, closed with a
  // backslash and quoted: docs becomes "C:\work\docs\". With -parent-path the last part is dropped
  // first, so E:\a\b gives "E:\a\". The x after -connect is its parameter, but the x after
  // -sort-size is a search word.
  const Case cases[] = {
      {u"alpha beta", u"alpha beta", u""},
      {u"\"two words\" x", u"\"two words\" x", u""},
      {u"-r \"a b\"", u"regex:\"a b\"", u""},
      {u"-regex ^x$ y", u"regex:^x$ y", u""},
      {u"-r \"\"", u"regex:\"\"", u""},
      {u"\"-case\"", u"\"-case\"", u""},
      {u"/h /tmp /", u"/h /tmp /", u""},
      {u"/AH", u"/AH", u""},
      {u"/apps", u"attrib:pps", u""},
      {u"/ahs-r", u"attrib:hs !attrib:r", u""},
      {u"-ab", u"attrib:b", u""},
      {u"x ", u"x ", u""},
      {u"-ad", u"", u"folder:"},
      {u"/a-d", u"", u"file:"},
      {u"-ad -a-d x", u"x", u"folder: file:"},
      {u"-path docs", u"", u"\"C:\\work\\docs\\\""},
      {u"-path \"E:\\My Files\"", u"", u"\"E:\\My Files\\\""},
      {u"-parent-path E:\\a\\b", u"", u"\"E:\\a\\\""},
      {u"-parent E:\\a", u"", u"parent:\"E:\\a\\\""},
      {u"-connect x", u"", u""},
      {u"-sort-size x", u"x", u""},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(exit_code(c.args), 0u) << fake::utf8(c.args);
    EXPECT_EQ(search(), c.search) << fake::utf8(c.args);
    EXPECT_EQ(filters(), c.filters) << fake::utf8(c.args);
  }
}

TEST_F(SwitchTableTest, InstanceNameKeepsAtMost259Units) {
  const std::u16string name(300, u'k');
  ASSERT_EQ(exit_code(u"-instance " + name), 0u);
  EXPECT_EQ(std::u16string(options.instance), name.substr(0, 259));
  // There is deliberately no reset before this run: the 7 units must replace the 259 already
  // stored and be terminated, or the tail of the long name would show behind them.
  ASSERT_EQ(exit_code(u"-instance \"my work\""), 0u);
  EXPECT_EQ(std::u16string(options.instance), u"my work");
}

// Code 6 is for a token no switch matches, code 4 for a parameter that is missing or unusable. An
// empty quoted path counts as missing, although -r accepts an empty quoted text. The help switches
// are unknown switches too, and so are the run-count commands when they reach the table.
TEST_F(SwitchTableTest, FatalErrorsWithAndWithoutHelp) {
  struct Case {
    const char16_t* args;
    std::uint32_t code;
  };
  const Case cases[] = {
      {u"-CASE", 6},
      {u"--case", 6},
      {u"-", 6},
      {u"-h", 6},
      {u"-help", 6},
      {u"-?", 6},
      {u"/?", 6},
      {u"-no-match-path", 6},
      {u"-get-run-count x", 6},
      {u"--set-run-count x 1", 6},
      {u"x -nosuch", 6},
      {u"-r", 4},
      {u"-instance", 4},
      {u"-connect", 4},
      {u"-highlight-color", 4},
      {u"-export-csv", 4},
      {u"-size-width", 4},
      {u"-filename-color", 4},
      {u"-sort", 4},
      {u"-sort bogus", 4},
      {u"-sort size-up", 4},
      {u"-n", 4},
      {u"-offset", 4},
      {u"-time-out", 4},
      {u"-reply-timeout", 4},
      {u"-date-format", 4},
      {u"-path", 4},
      {u"-parent-path", 4},
      {u"-parent", 4},
      {u"-path \"\"", 4},
      {u"-parent-path \"\"", 4},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(exit_code(c.args), c.code) << fake::utf8(c.args);
    const std::string message =
        c.code == 6 ? "Error 6: Unknown switch.\r\n" : "Error 4: Expected switch parameter.\r\n";
    EXPECT_EQ(fake::state().stderr_bytes, message) << fake::utf8(c.args);
    // The 13 bytes are the version line with its line break, which opens the help on standard
    // output. Only this start is compared, so the help text may change without touching the test.
    EXPECT_EQ(fake::state().stdout_bytes.substr(0, 13), "QZ 1.1.0.13\r\n") << fake::utf8(c.args);
  }
}

// Every row that reads a number, found from the rows themselves, so that a
// new one is held to it too.
std::vector<std::u16string> number_switches() {
  // The patterns come without a leading dash, so one is added to make tokens that can be typed.
  // Unused places in a row's pattern array are null and are skipped.
  std::vector<std::u16string> found;
  switches::for_each_row([&](const switches::Row& row) {
    if (row.parameter != switches::Parameter::NUMBER) return;
    for (const char16_t* pattern : row.patterns) {
      if (pattern != nullptr) found.push_back(u"-" + std::u16string(pattern));
    }
  });
  return found;
}

// Checks first that the collected list holds the well-known number switches, since a list that
// came out empty or short would let the loops below pass with little or nothing tested.
TEST_F(SwitchTableTest, ANumberParameterMustBeANumber) {
  const std::vector<std::u16string> names = number_switches();
  // The switches of the help that take a number, at least.
  for (const char16_t* name :
       {u"-n", u"-o", u"-timeout", u"-reply-timeout", u"-size-format", u"-date-format",
        u"-highlight-color", u"-size-width", u"-filename-color"}) {
    bool listed = false;
    // Adding 1 steps over the dash that number_switches() put in front, as match_switch takes the
    // pattern without it. Matching instead of comparing strings lets -timeout find its row even if
    // the pattern is spelled with an inner dash.
    for (const std::u16string& found : names) listed |= match_switch(name, found.c_str() + 1);
    EXPECT_TRUE(listed) << fake::utf8(name);
  }
  for (const std::u16string& name : names) {
    // 4294967296 and 0x100000000 are both one more than 32 bits hold, so they must be refused and
    // not wrap to 0. "0x" has no digits, "12abc" has a valid start only, and "-size" must be read
    // as the parameter, not as the next switch.
    for (const char16_t* bad : {u"abc", u"-5", u"1e3", u"\"\"", u"4294967296", u"0x100000000",
                                u"0x", u"12abc", u"-size"}) {
      SetUp();
      const std::u16string args = name + u" " + bad + u" x";
      EXPECT_EQ(exit_code(args), 4u) << fake::utf8(args);
      EXPECT_EQ(fake::state().stderr_bytes, "Error 4: Expected switch parameter.\r\n");
      EXPECT_EQ(fake::state().stdout_bytes.substr(0, 13), "QZ 1.1.0.13\r\n") << fake::utf8(args);
    }
    for (const char16_t* good : {u"7", u"0x7", u"\"7\""}) {
      SetUp();
      const std::u16string args = name + u" " + good + u" x";
      EXPECT_EQ(exit_code(args), 0u) << fake::utf8(args);
      // The x left as search text proves that the switch took exactly one token as its number.
      EXPECT_EQ(search(), u"x") << fake::utf8(args);
    }
  }
}

// The scan gets the whole command line, program name included, and must step over parameters just
// as the real run does. In "-instance -no-settings -no-settings" the first is the instance name
// and only the second is the switch. Case matters, a double dash does not match, and a null
// command line gives false.
TEST(IgnoresSettingsFile, FindsTheSwitchWhereverItStandsAndNoParameter) {
  struct Case {
    const char16_t* command_line;
    bool ignores;
  } cases[] = {
      {u"qz.exe -no-settings", true},
      {u"qz.exe /nosettings", true},
      {u"qz.exe x -n 5 -size -no-settings", true},
      {u"qz.exe -no-settings -save-settings", true},
      {u"qz.exe -sort size \"a b\" --no-settings", false},
      {u"qz.exe", false},
      {nullptr, false},
      {u"qz.exe -no-settings-x", false},
      {u"qz.exe -NO-SETTINGS", false},
      {u"qz.exe no-settings", false},
      // A parameter that reads like the switch is a parameter.
      {u"qz.exe -instance -no-settings", false},
      {u"qz.exe -r -no-settings", false},
      {u"qz.exe -export-csv -no-settings", false},
      {u"qz.exe -n -no-settings", false},
      {u"qz.exe -size-width -no-settings", false},
      {u"qz.exe -instance -no-settings -no-settings", true},
      // A quoted switch is a search word.
      {u"qz.exe \"-no-settings\"", false},
      // A run-count command reads no switch after it.
      {u"qz.exe -get-run-count -no-settings", false},
      {u"qz.exe -inc-run-count x -no-settings", false},
      // A missing parameter ends the scan; the run itself then fails.
      {u"qz.exe -no-settings -instance", true},
      {u"qz.exe -instance", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ignores_settings_file(c.command_line), c.ignores)
        << (c.command_line ? fake::utf8(c.command_line) : "null");
  }
}

// The table must accept the switch as well, in both spellings, or the run would end with the
// unknown switch error. Only x may reach the search text.
TEST_F(SwitchTableTest, NoSettingsIsTakenAsASwitchAndChangesNothingElse) {
  EXPECT_EQ(exit_code(u"-no-settings x -nosettings"), 0u);
  EXPECT_EQ(search(), u"x");
  EXPECT_EQ(fake::state().stdout_bytes, "");
}

TEST_F(SwitchTableTest, PathWhoseFullPathCannotBeBuiltIsError4) {
  fake::state().full_path_fails = true;
  EXPECT_EQ(exit_code(u"-path docs"), 4u);
  // The filter buffer must still be empty, so nothing of the path may be written before its full
  // form is known.
  EXPECT_EQ(filters(), u"");
}

// Each export switch creates its own file, even when a later one takes over the format: here both
// a.csv and b.txt exist, and the format is that of the last switch.
TEST_F(SwitchTableTest, ExportSwitchesCreateTheirFileAtOnce) {
  ASSERT_EQ(exit_code(u"-export-csv a.csv -export-txt b.txt"), 0u);
  EXPECT_EQ(options.output_format, OUTPUT_TXT);
  EXPECT_EQ(fake::state().files.count("a.csv"), 1u);
  EXPECT_EQ(fake::state().files.count("b.txt"), 1u);
  struct Case {
    const char16_t* args;
    std::int32_t format;
  };
  const Case cases[] = {{u"-export-m3u l.m3u", 4},  {u"-export-m3u8 l.m3u8", 5},
                        {u"-export-vfl l.vfl", 2},  {u"/export-json l.json", 6},
                        {u"-exportjson l.json", 6}, {u"-exportcsv \"my list.csv\"", 1}};
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(exit_code(c.args), 0u) << fake::utf8(c.args);
    EXPECT_EQ(options.output_format, c.format) << fake::utf8(c.args);
    // Exactly one file, since the reset before each row also clears the files of earlier runs.
    EXPECT_EQ(fake::state().files.size(), 1u) << fake::utf8(c.args);
  }
}

// The format rows follow the format table's order, which may decide
// nothing: each token a format pattern takes, with or without its dashes,
// is taken by that row alone.
TEST(FormatSwitchRows, NoTokenIsTakenByTwoRows) {
  const std::span<const switches::Row> rows = switches::output_format_rows();
  // With no rows the loops below would check nothing and still pass.
  ASSERT_FALSE(rows.empty());
  for (const switches::Row& row : rows) {
    for (const char16_t* pattern : row.patterns) {
      if (pattern == nullptr) continue;
      std::u16string dashless(pattern);
      // Gives the spelling without dashes, as "export-csv" would become "exportcsv". A pattern
      // that has no dash is simply tried twice.
      std::erase(dashless, u'-');
      for (const std::u16string& token : {std::u16string(pattern), dashless}) {
        // Counts rows, not patterns, so a row that takes the token through two of its own patterns
        // counts once. The row the token came from is counted too, hence 1: a 0 would mean that a
        // pattern does not match its own text.
        const auto takers =
            std::count_if(rows.begin(), rows.end(), [&](const switches::Row& other) {
              return std::any_of(other.patterns.begin(), other.patterns.end(),
                                 [&](const char16_t* p) {
                                   return p != nullptr && match_pattern(token.c_str(), p);
                                 });
            });
        EXPECT_EQ(takers, 1) << fake::utf8(token);
      }
    }
  }
}

TEST_F(SwitchTableTest, AnExportFileThatCannotBeCreatedIsError5WithoutHelp) {
  fake::state().create_fails = true;
  EXPECT_EQ(exit_code(u"-export-csv a.csv"), 5u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 5: Failed to create output file.\r\n");
  EXPECT_EQ(fake::state().stdout_bytes, "");
  // The format is still the default, so it may be set only after the file has been created.
  EXPECT_EQ(options.output_format, OUTPUT_CONSOLE);
}

// END_RUN must come back from the first switch, which leaves -case unread and match_case at 0. The
// list of deleted files is compared whole, so deleting anything besides the settings file fails as
// well.
TEST_F(SwitchTableTest, ClearSettingsDeletesTheFileAndEndsTheLoop) {
  fake::state().profiles["C:\\qz\\qz.ini"]["QZ"]["sort"] = "5";
  EXPECT_EQ(apply(u"-clear-settings -case"), TokenResult::END_RUN);
  EXPECT_EQ(options.match_case, 0u);
  EXPECT_EQ(fake::state().deleted_files, std::vector<std::string>{"C:\\qz\\qz.ini"});
  // The message waits in the console's output buffer, and apply() does not flush it, so without
  // this call the fake's standard output could still be empty.
  flush_output(out.console);
  EXPECT_EQ(fake::state().stdout_bytes, "Settings saved.\r\n");
}

}  // namespace
