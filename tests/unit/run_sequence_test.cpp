/*
 * Runs the whole program through qz::run() against a fake system and checks what leaves it: exit
 * code, standard output and error, files, settings and the messages sent to the service. The
 * fixture's service accepts a query and ends the wait without a reply, which is enough to look at
 * the query itself; serve_items() replaces it with one that returns a list. run() sets the command
 * line and folds a normal return and a fatal exit into one code. Since SetUp() and serve_items()
 * both reset the fake, settings, files and output limits have to be put in place after them, in
 * loops as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "exit_code.h"
#include "fake_os.h"
#include "golden.h"
#include "list_builder.h"
#include "model/columns.h"

namespace {

// The path under which the fake keeps the settings file. Making this same path a folder is how the
// tests cause a save or a delete to fail.
const std::string kIni = "C:\\qz\\qz.ini";
// These numbers are compared with the code of each message received, so the handlers can tell the
// two query versions apart.
constexpr std::uint32_t kQueryV2 = 18;
constexpr std::uint32_t kQueryV1 = 2;

// What the service received in a version-2 query.
struct Query {
  std::uint32_t search_flags = 0;
  std::uint32_t offset = 0;
  std::uint32_t max_results = 0;
  std::uint32_t request_flags = 0;
  std::uint32_t sort = 0;
  std::u16string search;
};

class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    // A service that takes every query and ends the wait for the reply.
    fake::add_window(u"VELMORA_TASKBAR_NOTIFICATION",
                     [](std::uint32_t message, std::uintptr_t, std::intptr_t,
                        const os::CopyData* copy) -> std::intptr_t {
                       if (message != os::WM_COPYDATA_CODE || copy == nullptr) return 0;
                       // No list is ever sent back, so the quit message is what gets the run out
                       // of its wait. It is posted for a version-2 query alone; a run with -ipc1
                       // needs serve_items().
                       if (copy->code == kQueryV2) os::post_quit();
                       return 1;
                     });
  }

  // Runs qz with the command line; the exit code, fatal or not.
  std::uint32_t run(const std::u16string& command_line) {
    fake::state().command_line = command_line;
    std::uint32_t code = 0;
    const auto ended = exit_code_of([&] { code = static_cast<std::uint32_t>(qz::run()); });
    // A fatal exit gives its code through ended. When run() simply returns, ended is empty and the
    // returned value counts instead.
    return ended.value_or(code);
  }

  // A service that answers the first query (of either version) with a list
  // of `items` records, from inside the query's handling, and posts the quit.
  // Each result is the full path `name`.
  static void serve_items(std::uint32_t items, const std::u16string& name = u"C:\\a") {
    fake::reset();
    listtest::ListBuilder v2_list({qz::COLUMN_FILENAME});
    for (std::uint32_t i = 0; i < items; ++i) v2_list.add({{qz::COLUMN_FILENAME, name}});
    // Version-1 records, their texts empty: only their number is read.
    std::vector<unsigned char> v1_list(28 + 12 * items + 2);
    // Only the low byte of the number is stored, so version-1 lists must stay below 256 items. The
    // cases with 5000 items use version 2.
    v1_list[8] = v1_list[20] = static_cast<unsigned char>(items);  // total, count
    fake::add_window(
        u"VELMORA_TASKBAR_NOTIFICATION",
        [v2 = v2_list.bytes(), v1_list](std::uint32_t message, std::uintptr_t, std::intptr_t,
                                        const os::CopyData* copy) -> std::intptr_t {
          if (message != os::WM_COPYDATA_CODE || copy == nullptr) return 0;
          if (copy->code != kQueryV2 && copy->code != kQueryV1) return 0;
          std::uint32_t reply_window = 0;
          // Both query versions begin with the window that wants the reply, so one read serves the
          // two.
          std::memcpy(&reply_window, copy->data, 4);
          const bool is_v2 = copy->code == kQueryV2;
          // The reply arrives while the program is still inside its send, before the query has
          // been answered with 1. Its code is 1 for a version-2 list and 0 for a version-1 list.
          fake::deliver_copy_data(reply_window, is_v2 ? 1 : 0, is_v2 ? v2 : v1_list);
          return 1;
        });
  }

  // Call it after SetUp() or serve_items(), as each of them starts the fake system afresh.
  static void put_setting(const std::string& key, const std::string& value) {
    fake::state().profiles[kIni]["QZ"][key] = value;
  }
  static std::string setting(const std::string& key) {
    // Looking up a key that is absent yields an empty text, so an empty result does not tell an
    // unset key from one saved empty.
    return fake::state().profiles[kIni]["QZ"][key];
  }

  static std::vector<fake::SentMessage> copies_sent() {
    std::vector<fake::SentMessage> copies;
    for (const auto& sent : fake::state().sent) {
      // Programs send windows other messages too; only the copy-data ones carry a query or a run
      // count command.
      if (sent.message == os::WM_COPYDATA_CODE) copies.push_back(sent);
    }
    return copies;
  }

  // Decodes the first version-2 query sent, or returns nothing if there was none. A version-1
  // query is passed over, so tests with -ipc1 read copies_sent() themselves.
  static std::optional<Query> query_sent() {
    for (const auto& sent : copies_sent()) {
      if (sent.code != kQueryV2) continue;
      const auto& p = sent.payload;
      auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        // Copied instead of read through a pointer, since the bytes of a payload need not be
        // aligned for a 32-bit number.
        std::memcpy(&v, p.data() + at, 4);
        return v;
      };
      Query q{u32(8), u32(12), u32(16), u32(20), u32(24), {}};
      // The search text starts after seven 32-bit fields and ends at its zero unit. Testing at + 1
      // keeps a payload of odd length from being read one byte past its end.
      for (std::size_t at = 28; at + 1 < p.size(); at += 2) {
        const auto unit = static_cast<char16_t>(p[at] | (p[at + 1] << 8));
        if (unit == 0) break;
        q.search += unit;
      }
      return q;
    }
    return std::nullopt;
  }

  static const std::string& out() { return fake::state().stdout_bytes; }
  static const std::string& err() { return fake::state().stderr_bytes; }
};

TEST_F(RunSequenceTest, TheProgramNameAloneSendsAnEmptySearch) {
  EXPECT_EQ(run(u"qz.exe"), 0u);
  const auto query = query_sent();
  ASSERT_TRUE(query);
  EXPECT_EQ(query->search, u"");
  // All bits set means that no limit is asked for.
  EXPECT_EQ(query->max_results, 0xFFFFFFFFu);
  EXPECT_EQ(query->request_flags, 0x4u);  // the default filename column
  EXPECT_EQ(query->sort, 1u);
}

TEST_F(RunSequenceTest, NoCommandLineAtAllIsAnEmptySearch) {
  // The fake then has no command line at all, which is a different state from an empty one.
  fake::state().command_line.reset();
  // An empty optional shows that run() returned by itself and did not leave through a fatal exit.
  EXPECT_EQ(exit_code_of([] { EXPECT_EQ(qz::run(), 0); }), std::nullopt);
  ASSERT_TRUE(query_sent());
  EXPECT_EQ(query_sent()->search, u"");
}

TEST_F(RunSequenceTest, EmptySearchRules) {
  struct Case {
    const char16_t* command_line;
    const char* setting;  // "empty_search_help" or "hide_empty_search_results"
    bool sent;
    bool help;
  };
  // The table settles what counts as a search. -offset, -sort, -highlight and columns do not, so
  // the run stops early; -n (even with 0), -get-result-count, attribute switches and words do, so
  // the query goes out. When it stops, one setting shows the help and the other stays silent.
  const Case cases[] = {
      {u"qz.exe", "empty_search_help", false, true},
      // An empty token adds nothing to an empty search.
      {u"qz.exe ", "empty_search_help", false, true},
      {u"qz.exe", "hide_empty_search_results", false, false},
      {u"qz.exe -offset 5", "hide_empty_search_results", false, false},
      {u"qz.exe -sort size -highlight -size", "hide_empty_search_results", false, false},
      {u"qz.exe -n 3", "hide_empty_search_results", true, false},
      {u"qz.exe -n 0", "empty_search_help", true, false},
      {u"qz.exe -get-result-count", "hide_empty_search_results", true, false},
      {u"qz.exe -ad", "hide_empty_search_results", true, false},
      {u"qz.exe /ah", "empty_search_help", true, false},
      {u"qz.exe word", "empty_search_help", true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    put_setting(c.setting, "1");
    EXPECT_EQ(run(c.command_line), 0u) << fake::utf8(c.command_line);
    EXPECT_EQ(query_sent().has_value(), c.sent) << fake::utf8(c.command_line) << " " << c.setting;
    // The help begins with the version line, so finding that line at position 0 is taken as the
    // sign that help was shown.
    EXPECT_EQ(out().rfind("QZ 1.1.0.13\r\n", 0) == 0, c.help) << fake::utf8(c.command_line);
    if (!c.sent && !c.help) {
      EXPECT_EQ(out(), "") << fake::utf8(c.command_line);
    }
  }
}

TEST_F(RunSequenceTest, TheFinalSearchTextOnTheWire) {
  struct Case {
    const char16_t* command_line;
    const char16_t* search;
  };
  // With folder or parent switches the text has two groups, filters first and the search second,
  // so "-ad -a-d x" gives <folder: file:><x>, and the second group stays even when empty. An
  // attribute such as /ah joins the search group. A parent gets a closing backslash and quotes.
  // Quotes typed around words are kept, and a trailing blank adds an empty token, hence "x ".
  const Case cases[] = {
      {u"qz.exe alpha beta", u"alpha beta"},
      {u"\"C:\\Program Files\\qz.exe\" alpha", u"alpha"},
      {u"qz.exe \"two words\" -r x", u"\"two words\" regex:x"},
      {u"qz.exe x ", u"x "},
      {u"qz.exe -ad", u"<folder:><>"},
      {u"qz.exe -ad -a-d x", u"<folder: file:><x>"},
      {u"qz.exe -parent E:\\a y /ah", u"<parent:\"E:\\a\\\"><y attrib:h>"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(run(c.command_line), 0u) << fake::utf8(c.command_line);
    ASSERT_TRUE(query_sent()) << fake::utf8(c.command_line);
    EXPECT_EQ(query_sent()->search, c.search) << fake::utf8(c.command_line);
  }
}

TEST_F(RunSequenceTest, SortDirectionAndColumnFinalisationBeforeTheQuery) {
  struct Case {
    const char16_t* command_line;
    const char* sort_ascending;  // in the settings file
    std::uint32_t sort;
    std::uint32_t request_flags;
  };
  // A sort by size becomes 5 or 6 depending on the saved direction, 1 or 0, while
  // -sort-name-descending brings its own. Without a sort switch the saved 0 has no effect and the
  // sort is 1. If no name column is chosen the filename (0x4) is added, so -size -dm asks for
  // 0x54. Highlighting swaps name, path and filename for 0x2000, 0x4000 and 0x8000, except with
  // -csv, which keeps the plain 0x1.
  const Case cases[] = {
      {u"qz.exe -s x", "4294967295", 4, 0x4},
      {u"qz.exe -sort size x", "0", 6, 0x4},
      {u"qz.exe -sort size x", "1", 5, 0x4},
      {u"qz.exe -sort-name-descending x", "0", 2, 0x4},
      {u"qz.exe -size -dm x", "0", 1, 0x10 | 0x40 | 0x4},
      {u"qz.exe -name -size x", "0", 1, 0x1 | 0x10},
      {u"qz.exe -highlight x", "0", 1, 0x8000},
      {u"qz.exe -highlight -name -path-column x", "0", 1, 0x2000 | 0x4000},
      {u"qz.exe -csv -highlight -name x", "0", 1, 0x1},
  };
  for (const Case& c : cases) {
    SetUp();
    put_setting("sort_ascending", c.sort_ascending);
    EXPECT_EQ(run(c.command_line), 0u) << fake::utf8(c.command_line);
    ASSERT_TRUE(query_sent()) << fake::utf8(c.command_line);
    EXPECT_EQ(query_sent()->sort, c.sort) << fake::utf8(c.command_line);
    EXPECT_EQ(query_sent()->request_flags, c.request_flags) << fake::utf8(c.command_line);
  }
}

TEST_F(RunSequenceTest, SettingsAreDefaultsThatTheCommandLineOverrides) {
  put_setting("match_case", "1");
  put_setting("max_results", "20");
  // Only match_case is contradicted by the command line, so its flag is cleared while the saved
  // limit of 20 still reaches the query.
  EXPECT_EQ(run(u"qz.exe -no-case x"), 0u);
  ASSERT_TRUE(query_sent());
  EXPECT_EQ(query_sent()->search_flags, 0u);
  EXPECT_EQ(query_sent()->max_results, 20u);
}

TEST_F(RunSequenceTest, SaveSettingsSavesAndSendsNothing) {
  put_setting("sort_ascending", "1");
  put_setting("highlight", "1");
  EXPECT_EQ(run(u"qz.exe -sort size -save-settings word"), 0u);
  EXPECT_EQ(out(), "Settings saved.\r\n");
  EXPECT_TRUE(copies_sent().empty());
  // The direction is settled before the save: size with a saved ascending 1 is written as 5, the
  // same code a query would carry.
  EXPECT_EQ(setting("sort"), "5");
  // Saved before finalisation: no default or highlighted column.
  EXPECT_EQ(setting("columns"), "");
  // The number of writes equals the number of known settings, so the whole set is saved and not
  // just what changed.
  EXPECT_EQ(fake::state().profile_writes.size(), golden::default_settings().size());
}

TEST_F(RunSequenceTest, ASaveThatCannotBeWrittenIsError9) {
  // A folder standing at the settings path cannot be opened as a file, which makes the save fail.
  fake::state().folders.insert(kIni);
  EXPECT_EQ(run(u"qz.exe -save-settings"), 9u);
  EXPECT_EQ(err(), "Error 9: Failed to save settings.\r\n");
  EXPECT_EQ(out(), "");
  EXPECT_TRUE(copies_sent().empty());
}

TEST_F(RunSequenceTest, ClearSettingsEndsTheRunAtOnce) {
  put_setting("match_case", "1");
  // -nosuch would be error 6, but the run ends at the switch before it. The export switch stands
  // earlier and has already been carried out, so a.csv exists, empty and closed again.
  EXPECT_EQ(run(u"qz.exe -export-csv a.csv -clear-settings -nosuch"), 0u);
  EXPECT_EQ(out(), "Settings saved.\r\n");
  EXPECT_EQ(err(), "");
  EXPECT_EQ(fake::state().deleted_files, std::vector<std::string>{kIni});
  EXPECT_TRUE(copies_sent().empty());
  ASSERT_EQ(fake::state().files.count("a.csv"), 1u);
  EXPECT_EQ(fake::state().files["a.csv"].bytes, "");
  EXPECT_TRUE(fake::state().open_files.empty());
}

TEST_F(RunSequenceTest, ClearSettingsWithoutAFileStillConfirms) {
  // Nothing was saved before, and a file that is not there counts as cleared.
  EXPECT_EQ(run(u"qz.exe -clear-settings"), 0u);
  EXPECT_EQ(out(), "Settings saved.\r\n");
}

TEST_F(RunSequenceTest, ClearSettingsThatCannotDeleteIsError9) {
  // The folder in the file's place makes the delete fail for a reason other than a missing file.
  fake::state().folders.insert(kIni);
  EXPECT_EQ(run(u"qz.exe -clear-settings"), 9u);
  EXPECT_EQ(err(), "Error 9: Failed to save settings.\r\n");
  EXPECT_EQ(out(), "");
}

// -version ends the run where it stands, as -clear-settings does: what
// comes after it is never read, an earlier -save-settings is not carried
// out, and nothing is sent.
TEST_F(RunSequenceTest, VersionWritesItsLineAndEndsTheRun) {
  // The lines put -version after other switches and before wrong ones. Among them, -save-settings
  // and -empty-search-help are only noted when read and acted on later, so the run ends before
  // either takes effect.
  const char16_t* lines[] = {
      u"qz.exe -version",
      u"qz.exe /version",
      u"qz.exe -case -version foo",
      u"qz.exe -version -nosuch -n",
      u"qz.exe -save-settings -size -version",
      u"qz.exe -empty-search-help -version",
  };
  for (const char16_t* line : lines) {
    SetUp();
    EXPECT_EQ(run(line), 0u) << fake::utf8(line);
    EXPECT_EQ(out(), "QZ 1.1.0.13\r\n") << fake::utf8(line);
    EXPECT_EQ(err(), "") << fake::utf8(line);
    EXPECT_TRUE(copies_sent().empty()) << fake::utf8(line);
    EXPECT_TRUE(fake::state().profile_writes.empty()) << fake::utf8(line);
  }
  // Only a whole switch is -version; what goes before it still counts.
  const struct {
    const char16_t* line;
    std::uint32_t code;
  } others[] = {
      {u"qz.exe -nosuch -version", 6},
      {u"qz.exe -versions", 6},
      {u"qz.exe -v", 6},
      {u"qz.exe -sort -version", 4},
  };
  for (const auto& c : others) {
    SetUp();
    EXPECT_EQ(run(c.line), c.code) << fake::utf8(c.line);
    // Version line and usage together are the help that goes with an error, unlike the single line
    // -version writes on success.
    EXPECT_EQ(out().rfind("QZ 1.1.0.13\r\nUsage:", 0), 0u) << fake::utf8(c.line);
  }
}

TEST_F(RunSequenceTest, RunCountCommandsCountOnlyAsTheFirstArgument) {
  // The command ends the run by itself, so -case and the unknown -nosuch after it are not looked
  // at and no query follows.
  EXPECT_EQ(run(u"qz.exe -inc-run-count x -case -nosuch"), 0u);
  const auto copies = copies_sent();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].code, 24u);
  EXPECT_EQ(err(), "");

  SetUp();
  // In second place -get-run-count is read by the ordinary switch loop, which does not know it,
  // hence error 6.
  EXPECT_EQ(run(u"qz.exe -case -get-run-count x"), 6u);
  EXPECT_TRUE(copies_sent().empty());

  SetUp();
  EXPECT_EQ(run(u"qz.exe -set-run-count x"), 4u);
  EXPECT_TRUE(copies_sent().empty());
}

TEST_F(RunSequenceTest, AFatalErrorLeavesAnEarlierExportFileEmpty) {
  EXPECT_EQ(run(u"qz.exe -export-csv a.csv -nosuch"), 6u);
  // The export switch creates the file while the line is being read, so it is there, empty, when
  // the later switch fails.
  ASSERT_EQ(fake::state().files.count("a.csv"), 1u);
  EXPECT_EQ(fake::state().files["a.csv"].bytes, "");
  EXPECT_TRUE(copies_sent().empty());
}

TEST_F(RunSequenceTest, AnEarlierExportSurvivesARunThatEndsBeforeItsExport) {
  // Opening the export leaves old contents alone; they are replaced only once the export itself
  // begins. In the last case the query is sent and no list comes back, so the header is all the
  // new file holds.
  const struct {
    const char16_t* line;
    std::uint32_t code;
    const char* after;
  } cases[] = {
      {u"qz.exe -export-csv a.csv -nosuch", 6, "yesterday"},
      {u"qz.exe -export-csv a.csv -save-settings", 0, "yesterday"},
      {u"qz.exe -export-csv a.csv -clear-settings", 0, "yesterday"},
      {u"qz.exe -export-csv a.csv -version", 0, "yesterday"},
      {u"qz.exe -export-csv a.csv -hide-empty-search-results", 0, "yesterday"},
      {u"qz.exe -export-csv a.csv -size word", 0, "Size,Filename\r\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    fake::state().files["a.csv"].bytes = "yesterday";
    EXPECT_EQ(run(c.line), c.code) << fake::utf8(c.line);
    EXPECT_EQ(fake::state().files["a.csv"].bytes, c.after) << fake::utf8(c.line);
  }
}

TEST_F(RunSequenceTest, NoSettingsStartsFromTheDefaultsWhereverItStands) {
  for (const char16_t* line :
       {u"qz.exe -no-settings x", u"qz.exe x -no-settings", u"qz.exe -nosettings -n 7 x"}) {
    SetUp();
    // Each saved value differs from its default, so any one that slipped through would show in the
    // query.
    put_setting("max_results", "2");
    put_setting("sort", "6");
    put_setting("match_case", "1");
    put_setting("columns", "5");
    EXPECT_EQ(run(line), 0u) << fake::utf8(line);
    const auto query = query_sent();
    ASSERT_TRUE(query) << fake::utf8(line);
    // Only the third line has a -n of its own, and that limit holds even though -no-settings
    // stands before it. The other two get the default, no limit.
    EXPECT_EQ(query->max_results,
              std::u16string(line).find(u"-n 7") != std::u16string::npos ? 7u : 0xFFFFFFFFu);
    EXPECT_EQ(query->sort, 1u);
    EXPECT_EQ(query->search_flags, 0u);
    EXPECT_EQ(query->request_flags, 0x4u);
    EXPECT_EQ(query->search, u"x");
  }
}

TEST_F(RunSequenceTest, NoSettingsWithSaveSettingsSavesTheDefaultsAndTheRestOfTheLine) {
  put_setting("max_results", "2");
  put_setting("match_case", "1");
  EXPECT_EQ(run(u"qz.exe -no-settings -save-settings -size"), 0u);
  EXPECT_EQ(out(), "Settings saved.\r\n");
  std::vector<golden::Setting> expected = golden::default_settings();
  // Apart from the columns, the expected values are the defaults: the saved limit of 2 and the
  // match_case of 1 must not come back.
  for (auto& [key, value] : expected) {
    if (key == "columns") value = "7";  // the size column alone
  }
  std::vector<golden::Setting> written;
  for (const std::string& write : fake::state().profile_writes) {
    // A recorded write is cut at its first slash and first equals sign, leaving the key between
    // them and the value after.
    const std::size_t slash = write.find('/'), equals = write.find('=');
    written.emplace_back(write.substr(slash + 1, equals - slash - 1), write.substr(equals + 1));
  }
  // The comparison covers the order of the writes as well as their values.
  EXPECT_EQ(written, expected);
}

TEST_F(RunSequenceTest, HasResultsAsksForOneResultAndAnswersWithItsExitCode) {
  struct Case {
    const char16_t* line;
    std::uint32_t items;
    std::uint32_t code;
  } cases[] = {
      {u"qz.exe -has-results x", 1, 0},
      {u"qz.exe -has-results x", 0, 13},
      {u"qz.exe -n 50 -o 9 -has-results x", 1, 0},
      {u"qz.exe -has-results -get-result-count x", 3, 0},
      {u"qz.exe -get-result-count -has-results x", 0, 13},
      // Nothing else counts as a search, yet this one is asked.
      {u"qz.exe -hide-empty-search-results -has-results", 1, 0},
      {u"qz.exe -has-results -size -export-csv a.csv x", 2, 0},
      {u"qz.exe -has-results -pause x", 0, 13},
      {u"qz.exe -has-results -json x", 1, 0},
      {u"qz.exe -has-results -no-has-results x", 0, 0},
  };
  for (const Case& c : cases) {
    serve_items(c.items);
    // Put in place after serve_items(), which resets the fake; its survival proves that the named
    // export never started.
    fake::state().files["a.csv"].bytes = "yesterday";
    EXPECT_EQ(run(c.line), c.code) << fake::utf8(c.line);
    EXPECT_EQ(out(), "") << fake::utf8(c.line);
    EXPECT_EQ(err(), "") << fake::utf8(c.line);
    EXPECT_EQ(fake::state().files["a.csv"].bytes, "yesterday") << fake::utf8(c.line);
    const auto query = query_sent();
    ASSERT_TRUE(query) << fake::utf8(c.line);
    const bool asked = std::u16string(c.line).find(u"-no-has-results") == std::u16string::npos;
    if (!asked) continue;
    // One result is enough to answer, so -n 50 and -o 9 are overruled with a limit of 1 and an
    // offset of 0.
    EXPECT_EQ(query->max_results, 1u) << fake::utf8(c.line);
    EXPECT_EQ(query->offset, 0u) << fake::utf8(c.line);
  }
}

TEST_F(RunSequenceTest, HasResultsReadsAVersionOneListToo) {
  for (std::uint32_t items : {0u, 1u, 2u}) {
    serve_items(items);
    EXPECT_EQ(run(u"qz.exe -ipc1 -has-results x"), items > 0 ? 0u : 13u) << items;
    EXPECT_EQ(out(), "");
    ASSERT_EQ(copies_sent().size(), 1u);
    const auto payload = copies_sent()[0].payload;  // a copy: the list is a temporary
    std::uint32_t max_results = 0;
    // In the version-1 query the limit stands 16 bytes in, the same place as in version 2.
    std::memcpy(&max_results, payload.data() + 16, 4);
    EXPECT_EQ(max_results, 1u);
  }
}

TEST_F(RunSequenceTest, HasResultsKeepsEveryErrorsOwnCode) {
  // The reset also removes the service that SetUp() added, so the first run finds none and reports
  // 8, not 13.
  fake::reset();
  EXPECT_EQ(run(u"qz.exe -has-results x"), 8u);
  serve_items(1);
  EXPECT_EQ(run(u"qz.exe -has-results -n abc x"), 4u);
  serve_items(1);
  EXPECT_EQ(run(u"qz.exe -has-results -nosuch x"), 6u);
}

// Redirected output is UTF-8 with -utf8, in the code page without it; the
// export file keeps its own encoding.
TEST_F(RunSequenceTest, Utf8WritesRedirectedOutputInUtf8) {
  const std::u16string name = u"C:\\\u65e5\U0001F600.mp3";
  // The first character takes three bytes in UTF-8. The second, held as two units in UTF-16, takes
  // four.
  const std::string utf8 = "C:\\\xE6\x97\xA5\xF0\x9F\x98\x80.mp3\r\n";
  // In the code page each of the two characters becomes one question mark, and the pair of units
  // counts as a single character.
  const std::string ansi = "C:\\??.mp3\r\n";
  struct Case {
    const char16_t* line;
    std::string expected;
  } cases[] = {
      {u"qz.exe -utf8 x", utf8},
      {u"qz.exe x -utf-8", utf8},
      {u"qz.exe -txt -utf8 x", utf8},
      {u"qz.exe -m3u -utf8 x", utf8},
      {u"qz.exe -csv -utf8 x", "Filename\r\n\"" + utf8.substr(0, utf8.size() - 2) + "\"\r\n"},
      {u"qz.exe x", ansi},
      {u"qz.exe -utf8 -no-utf8 x", ansi},
      {u"qz.exe -txt x", ansi},
      {u"qz.exe -utf8 -export-m3u a.m3u x", ""},
  };
  for (const Case& c : cases) {
    serve_items(1, name);
    EXPECT_EQ(run(c.line), 0u) << fake::utf8(c.line);
    EXPECT_EQ(out(), c.expected) << fake::utf8(c.line);
  }
  // serve_items() resets the files for each case, so this sees the export of the last line, which
  // therefore has to stay last. Although that line has -utf8, the file is in the code page.
  EXPECT_EQ(fake::state().files["a.m3u"].bytes, ansi);
}

TEST_F(RunSequenceTest, Utf8IsNotSaved) {
  EXPECT_EQ(run(u"qz.exe -utf8 -has-results -save-settings"), 0u);
  EXPECT_EQ(out(), "Settings saved.\r\n");
  // The total shows that the settings really were written, so the search for the two keys does not
  // pass on an empty file.
  EXPECT_EQ(fake::state().profile_writes.size(), 23u);
  for (const auto& [key, value] : fake::state().profiles[kIni]["QZ"]) {
    EXPECT_EQ(key.find("utf"), std::string::npos) << key;
    EXPECT_EQ(key.find("has"), std::string::npos) << key;
  }
}

// Redirected output that takes only part of what a run writes (a full
// disk) must not end as a run that wrote it all: the run stops writing and
// ends with error 10, as a failed export file does. An error found first
// keeps its own code, even when its help then cannot be written. A pipe
// whose reader went away took what it wanted: the run stops writing and
// ends as it would have.
TEST_F(RunSequenceTest, RedirectedOutputThatFailsIsError10) {
  const std::string error_10 = "Error 10: Failed to write output file.\r\n";
  struct Case {
    const char16_t* line;
    std::uint32_t items;
    std::size_t capacity;
    std::uint32_t code;
    std::string error;
    bool reader_gone = false;
  } cases[] = {
      {u"qz.exe x", 3, 0, 10, error_10},
      {u"qz.exe x", 3, 5, 10, error_10},
      // Written by worker threads, a block at a time.
      {u"qz.exe x", 5000, 10000, 10, error_10},
      {u"qz.exe -txt x", 3, 5, 10, error_10},
      {u"qz.exe -csv x", 0, 3, 10, error_10},
      {u"qz.exe -ipc1 x", 3, 0, 10, error_10},
      {u"qz.exe -get-result-count x", 3, 0, 10, error_10},
      {u"qz.exe -save-settings", 0, 5, 10, error_10},
      {u"qz.exe -h", 0, 5, 6, "Error 6: Unknown switch.\r\n"},
      // Everything fits: nothing failed.
      {u"qz.exe x", 3, 1000, 0, ""},
      {u"qz.exe x", 3, 5, 0, "", true},
      {u"qz.exe x", 5000, 10000, 0, "", true},
      {u"qz.exe -ipc1 x", 3, 0, 0, "", true},
      {u"qz.exe -has-results zz", 0, 0, 13, "", true},
  };
  // A row "C:\a" with its line end is 6 bytes, so 3 items make 18 and 5000 make 30000, well over
  // the 5 and 10000 allowed. With -csv and no items the 10-byte header alone overruns its 3 bytes.
  // The last line writes nothing, so a closed pipe cannot alter its 13.
  for (const Case& c : cases) {
    serve_items(c.items);
    // The limits follow serve_items(), whose reset would otherwise undo them.
    fake::state().stdout_capacity = c.capacity;
    fake::state().stdout_reader_gone = c.reader_gone;
    EXPECT_EQ(run(c.line), c.code) << fake::utf8(c.line) << " " << c.capacity;
    EXPECT_EQ(err(), c.error) << fake::utf8(c.line) << " " << c.capacity;
    EXPECT_LE(out().size(), c.capacity);
  }
}

TEST_F(RunSequenceTest, NoServiceIsError8) {
  // Takes away the service that SetUp() had added.
  fake::reset();
  EXPECT_EQ(run(u"qz.exe x"), 8u);
  EXPECT_EQ(err(),
            "Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n");
}

// A service that never returns from the query holds the run inside the
// send: the watchdog ends it at the deadline from its own thread, through
// the run's fatal hooks, so the header written before the query comes out
// before the message.
TEST_F(RunSequenceTest, TheReplyDeadlineEndsARunHeldInsideTheSend) {
  fake::reset();
  fake::add_window(u"VELMORA_TASKBAR_NOTIFICATION",
                   [](std::uint32_t message, std::uintptr_t, std::intptr_t,
                      const os::CopyData* copy) -> std::intptr_t {
                     if (message != os::WM_COPYDATA_CODE || copy == nullptr) return 0;
                     // The clock must not move before the watchdog is waiting on it, so the
                     // handler first makes sure that one timed wait has begun.
                     EXPECT_TRUE(fake::await_timed_waits(1));
                     // The CSV header has been produced by now but is still held back, which is
                     // what makes its later appearance the work of the fatal hooks.
                     EXPECT_EQ(fake::state().stdout_bytes, "");
                     fake::advance_clock(3000);
                     // The handler holds the send until the exit has happened, so the run cannot
                     // have ended through an answer from the service.
                     EXPECT_TRUE(fake::await_thread_exit());
                     return 0;
                   });
  EXPECT_EQ(run(u"qz.exe -csv -name -reply-timeout 3000 ab"), 12u);
  EXPECT_EQ(fake::state().stdout_bytes, "Name\r\n");
  EXPECT_EQ(err(), "Error 12: Velmora IPC reply did not arrive.\r\n");
  // One exit is recorded: once the watchdog has ended the run, the main thread does not end it a
  // second time.
  EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{12});
  EXPECT_EQ(copies_sent().size(), 1u);
}

// The watchdog runs while a deadline is given and ends with the run;
// -no-reply-timeout takes the deadline back, and with it the thread.
TEST_F(RunSequenceTest, AWatchdogOnlyForADeadline) {
  const struct {
    const char16_t* line;
    std::uint32_t threads;
  } cases[] = {
      {u"qz.exe ab", 0},
      {u"qz.exe -reply-timeout 3000 ab", 1},
      {u"qz.exe -reply-timeout 3000 -no-reply-timeout ab", 0},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(run(c.line), 0u) << fake::utf8(c.line);
    EXPECT_EQ(fake::state().threads_started, c.threads) << fake::utf8(c.line);
    EXPECT_TRUE(fake::state().exits.empty()) << fake::utf8(c.line);
  }
}

TEST_F(RunSequenceTest, TheEndReleasesWhatStartUpTook) {
  EXPECT_EQ(run(u"qz.exe x"), 0u);
  // The library taken at the start is given back once, and the empty list of exits shows that the
  // run came to its end by returning.
  EXPECT_EQ(fake::state().freed_libraries.size(), 1u);
  EXPECT_TRUE(fake::state().exits.empty());
}

}  // namespace
