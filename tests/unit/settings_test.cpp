/*
 * Runs the saving, loading, path building and clearing of the settings file against a fake OS,
 * whose state holds ini values by path, section and key and records writes and deletions. Tests
 * plant text in that state or fill an Options record, call the settings functions, then look at
 * the loaded record, the saved text or the recorded calls. Expected defaults come from the golden,
 * so a changed default or key order shows up as a difference in writes. The fake state is shared
 * between tests and must be reset before each case, while an Options record keeps its values until
 * a new one is made.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os.h"
#include "golden.h"
#include "model/options.h"

namespace {

using namespace qz;

// This matches the path derived from the executable path that the fake has after a reset; put and
// saved address the same entry by it.
const std::string kIni = "C:\\qz\\qz.ini";

class SettingsTest : public ::testing::Test {
 protected:
  // Loops over cases call this again to drop the previous case's values and recorded calls. It
  // leaves the options member alone, so those loops declare a fresh Options of their own.
  void SetUp() override { fake::reset(); }

  static void put(const std::string& key, const std::string& value) {
    fake::state().profiles[kIni]["QZ"][key] = value;
  }
  // Indexing inserts a missing entry, so a key that was not written reads as an empty string
  // rather than failing.
  static std::string saved(const std::string& key) {
    return fake::state().profiles[kIni]["QZ"][key];
  }
  // Compares the ids in use, in order; whatever lies in the array past count is left out.
  static std::vector<std::uint32_t> ids_of(const ColumnList& list) {
    return std::vector<std::uint32_t>(list.ids, list.ids + list.count);
  }
  // The profile writes of a save of the golden's keys, in its order.
  static std::vector<std::string> writes_of(const std::vector<golden::Setting>& keys) {
    std::vector<std::string> writes;
    for (const auto& [key, value] : keys) writes.push_back("QZ/" + key + "=" + value);
    return writes;
  }
  // A default width or colour list with elements replaced, by column.
  static std::string default_list_with(
      const char* key, const std::vector<std::pair<std::size_t, std::string>>& changes) {
    // The numbers in changes are zero-based column ids, so {2, "0"} replaces the third element and
    // the others stay as in the golden.
    return golden::with_elements(golden::default_setting(key), changes);
  }

  Options options;
};

TEST_F(SettingsTest, TheFileLivesBesideTheExecutable) {
  EXPECT_EQ(settings_file_path(), kIni);
  // Moving the executable after a first call shows that the path is worked out anew on each call,
  // not remembered.
  fake::state().module_path = "D:\\tools\\bin\\qz.exe";
  EXPECT_EQ(settings_file_path(), "D:\\tools\\bin\\qz.ini");
}

TEST_F(SettingsTest, SavingTheDefaultsWritesEveryKeyOfTheGoldenInOrder) {
  const std::vector<golden::Setting> defaults = golden::default_settings();
  // Without this, an empty golden would match a save that wrote nothing.
  ASSERT_FALSE(defaults.empty());
  ASSERT_TRUE(save_settings_file(options));
  EXPECT_EQ(fake::state().profile_writes, writes_of(defaults));
  // The recorded writes carry section, key and value but no path, so the file they went to is
  // checked separately.
  EXPECT_EQ(fake::state().profiles.begin()->first, kIni);
}

// The reply deadline is for one run: a script sets it where it needs it.
TEST_F(SettingsTest, TheReplyDeadlineIsNotSaved) {
  ASSERT_TRUE(save_settings_file(options));
  const std::vector<std::string> defaults = fake::state().profile_writes;
  // Clears the recorded writes so that the second save is compared by itself; options is still at
  // its defaults here.
  SetUp();
  options.reply_timeout = 500;
  ASSERT_TRUE(save_settings_file(options));
  EXPECT_EQ(fake::state().profile_writes, defaults);
}

TEST_F(SettingsTest, ListsAndSignedValuesAreSavedInTheirForms) {
  add_column(options.columns, COLUMN_NAME);
  add_column(options.columns, COLUMN_SIZE);
  options.column_colors[COLUMN_SIZE] = 12;
  options.column_color_set[COLUMN_SIZE] = 1;
  options.column_color_set[COLUMN_FILENAME] = 1;  // colour 0 is still a colour
  // The largest 16-bit colour must be written as 65535, not as a negative number.
  options.column_colors[COLUMN_DATE_RECENTLY_CHANGED] = 65535;
  options.column_color_set[COLUMN_DATE_RECENTLY_CHANGED] = 1;
  options.column_widths[COLUMN_SIZE] = 200;
  options.sort_ascending = -1;
  ASSERT_TRUE(save_settings_file(options));
  EXPECT_EQ(saved("columns"), "1,7");
  EXPECT_EQ(saved("column_colors"),
            default_list_with("column_colors", {{COLUMN_FILENAME, "0"},
                                                {COLUMN_SIZE, "12"},
                                                {COLUMN_DATE_RECENTLY_CHANGED, "65535"}}));
  EXPECT_EQ(saved("column_widths"), default_list_with("column_widths", {{COLUMN_SIZE, "200"}}));
  // The 32 bits of -1 are written as an unsigned number, 2^32 - 1. Loading has to turn that text
  // back into -1, which SavedValuesLoadBackUnchanged checks.
  EXPECT_EQ(saved("sort_ascending"), "4294967295");
}

// A format that names none is kept as its number, and saved back so.
TEST_F(SettingsTest, FormatsOfAnyNumberLoadAndSaveUnchanged) {
  // The last number is the largest that 32 bits hold, so neither a clamp to the known formats nor
  // a signed conversion would pass.
  for (const char* number : {"4", "5", "77", "4294967295"}) {
    SetUp();
    put("size_format", number);
    put("date_format", number);
    Options loaded;
    load_settings_file(loaded);
    ASSERT_TRUE(save_settings_file(loaded));
    EXPECT_EQ(saved("size_format"), number);
    EXPECT_EQ(saved("date_format"), number);
  }
}

TEST_F(SettingsTest, SavedValuesLoadBackUnchanged) {
  add_column(options.columns, COLUMN_DATE_MODIFIED);
  add_column(options.columns, COLUMN_HIGHLIGHTED_PATH);
  options.sort = 14;
  options.sort_ascending = -1;
  options.column_colors[COLUMN_NAME] = 0x1F;
  options.column_color_set[COLUMN_NAME] = 1;
  // Zero is a width in its own right and must not load back as the default, unlike an empty
  // element.
  options.column_widths[COLUMN_PATH] = 0;
  options.max_results = 50;
  // The name is six units long, and copy adds no terminator: the string ends at the zero already
  // in the fresh record.
  std::u16string(u"w\u00f6rk \u65e5").copy(options.instance, 6);
  ASSERT_TRUE(save_settings_file(options));

  Options loaded;
  load_settings_file(loaded);
  EXPECT_EQ(loaded.sort, 14u);
  EXPECT_EQ(loaded.sort_ascending, -1);
  EXPECT_EQ(ids_of(loaded.columns), ids_of(options.columns));
  EXPECT_EQ(loaded.column_colors[COLUMN_NAME], 0x1F);
  EXPECT_EQ(loaded.column_color_set[COLUMN_NAME], 1);
  EXPECT_EQ(loaded.column_color_set[COLUMN_FILENAME], 0);
  EXPECT_EQ(loaded.column_widths[COLUMN_PATH], 0);
  EXPECT_EQ(loaded.max_results, 50u);
  EXPECT_EQ(std::u16string(loaded.instance), u"w\u00f6rk \u65e5");
  // The file holds UTF-8: the six units become nine bytes, two for the second letter and three for
  // the last.
  EXPECT_EQ(saved("instance"), "w\xc3\xb6rk \xe6\x97\xa5");
}

// An instance name holds up to 259 units, which in UTF-8 take up to three
// bytes each: the whole name loads back, and a later save keeps it.
TEST_F(SettingsTest, ALongNonAsciiInstanceLoadsBackWhole) {
  struct Case {
    const char* name;
    std::u16string instance;
  };
  // The three names are 259 units each but take 518, 777 and 517 bytes in the file, so a read
  // buffer sized in units would cut them.
  const Case cases[] = {
      {"two-byte letters", std::u16string(259, u'\u00e9')},
      {"three-byte letters", std::u16string(259, u'\u65e5')},
      {"surrogate pairs",
       [] {
         std::u16string text;
         for (int i = 0; i < 129; ++i) text += u"\U0001F600";
         // 129 pairs make 258 units; the single letter brings the name to the full 259.
         return text + u"x";
       }()},
  };
  for (const Case& c : cases) {
    SetUp();
    Options first;
    c.instance.copy(first.instance, c.instance.size());
    ASSERT_TRUE(save_settings_file(first)) << c.name;
    const std::string file_value = saved("instance");

    Options loaded;
    load_settings_file(loaded);
    EXPECT_EQ(std::u16string(loaded.instance), c.instance) << c.name;
    ASSERT_TRUE(save_settings_file(loaded)) << c.name;
    EXPECT_EQ(saved("instance"), file_value) << c.name;
  }
}

// A hand-written value longer than a field is cut to the field's 259 units,
// whatever the bytes its letters take.
TEST_F(SettingsTest, ALongValueIsCutTo259Units) {
  struct Case {
    std::string value;
    std::u16string instance;
  };
  const Case cases[] = {
      {std::string(300, 'x'), std::u16string(259, u'x')},
      {[] {
         std::string text;
         for (int i = 0; i < 300; ++i) text += "\xe6\x97\xa5";
         return text;
       }(),
       std::u16string(259, u'\u65e5')},
      // The 130th pair would be cut in half at unit 259: it goes whole.
      {[] {
         std::string text;
         for (int i = 0; i < 130; ++i) text += "\xf0\x9f\x98\x80";
         return text;
       }(),
       [] {
         std::u16string text;
         // 129 pairs are 258 units. The one unit left cannot hold another pair, so the result is
         // one short of the limit.
         for (int i = 0; i < 129; ++i) text += u"\U0001F600";
         return text;
       }()},
  };
  for (const Case& c : cases) {
    SetUp();
    put("instance", c.value);
    Options loaded;
    load_settings_file(loaded);
    // The byte length names the failing case: 300, 900 or 520.
    EXPECT_EQ(std::u16string(loaded.instance), c.instance) << c.value.size();
  }
}

TEST_F(SettingsTest, NoFileKeepsTheDefaults) {
  load_settings_file(options);
  ASSERT_TRUE(save_settings_file(options));
  EXPECT_EQ(fake::state().profile_writes, writes_of(golden::default_settings()));
}

TEST_F(SettingsTest, ValuesAreReadAsTheyWereWritten) {
  struct Case {
    const char* key;
    const char* value;
    std::uint32_t Options::*field;
    std::uint32_t expected;
  };
  // A 0x prefix means hexadecimal, reading stops at the first character that is no digit, and text
  // without digits is 0. The last value is 2^32, whose low 32 bits are 0.
  const Case cases[] = {
      {"max_results", "0x10", &Options::max_results, 16},
      {"timeout", "2000ms", &Options::timeout, 2000},
      {"highlight", "yes", &Options::highlight, 0},
      {"offset", "4294967296", &Options::offset, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Options loaded;
    put(c.key, c.value);
    load_settings_file(loaded);
    EXPECT_EQ(loaded.*c.field, c.expected) << c.key << "=" << c.value;
  }
}

// An empty value is no value: the default stands, the one a save writes.
TEST_F(SettingsTest, AnEmptyValueKeepsTheDefault) {
  put("digit_grouping", "");
  put("size_format", "");
  put("column_widths", "");
  load_settings_file(options);
  // The save replaces the empty text planted above, so the checks see what the load left in the
  // record.
  ASSERT_TRUE(save_settings_file(options));
  EXPECT_EQ(saved("digit_grouping"), golden::default_setting("digit_grouping"));
  EXPECT_EQ(saved("size_format"), golden::default_setting("size_format"));
  EXPECT_EQ(saved("column_widths"), golden::default_setting("column_widths"));
}

TEST_F(SettingsTest, ColumnsLoadThroughAddColumn) {
  struct Case {
    const char* value;
    std::vector<std::uint32_t> ids;
  };
  // Adding a column again moves it to the end: 7,1,7 ends as 1,7. An id out of range, such as 20,
  // is dropped and empty elements are skipped, but abc reads as 0 and adds that column.
  const Case cases[] = {
      {"7,1,7", {COLUMN_NAME, COLUMN_SIZE}},
      {"3,20,abc", {COLUMN_HIGHLIGHTED_FILENAME, COLUMN_FILENAME}},
      {",,9,,", {COLUMN_DATE_MODIFIED}},
      {"15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0,1,2",
       {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SetUp();
    Options loaded;
    put("columns", c.value);
    load_settings_file(loaded);
    EXPECT_EQ(ids_of(loaded.columns), c.ids) << c.value;
  }
}

TEST_F(SettingsTest, WidthsAreClampedAndEmptyElementsKeepTheDefault) {
  // Column 0 is cut from 250 to 200 and column 2 raised from -5 to 0. Column 1 is empty and those
  // after the third are absent, so they keep their defaults.
  put("column_widths", "250,,-5");
  load_settings_file(options);
  ASSERT_TRUE(save_settings_file(options));
  EXPECT_EQ(saved("column_widths"), default_list_with("column_widths", {{0, "200"}, {2, "0"}}));
}

TEST_F(SettingsTest, ColoursSetTheirFlagOnlyWhereGiven) {
  put("column_colors", ",12,0x10012");
  load_settings_file(options);
  EXPECT_EQ(options.column_color_set[0], 0);
  EXPECT_EQ(options.column_colors[1], 12);
  EXPECT_EQ(options.column_color_set[1], 1);
  EXPECT_EQ(options.column_colors[2], 0x12);  // the low 16 bits
  EXPECT_EQ(options.column_color_set[3], 0);
}

TEST_F(SettingsTest, ElementsAfterTheLastColumnsAreIgnored) {
  constexpr int last = COLUMN_COUNT - 1;
  std::string widths, colors;
  for (int i = 0; i < COLUMN_COUNT + 4; ++i) {
    // Starting at 100 keeps the widths under the upper clamp of 200, so the last one must load
    // exactly as written.
    widths += (i ? "," : "") + std::to_string(100 + i);
    colors += (i ? "," : "") + std::to_string(i);
  }
  put("column_widths", widths);
  put("column_colors", colors);
  Options loaded;
  load_settings_file(loaded);
  EXPECT_EQ(loaded.column_widths[last], 100 + last);
  EXPECT_EQ(loaded.column_colors[last], last);
  EXPECT_EQ(loaded.column_color_set[last], 1);
  // The tables that follow in the record keep their own values.
  EXPECT_EQ(loaded.column_colors[0], 0);
  EXPECT_EQ(loaded.column_colors[1], 1);
  EXPECT_EQ(loaded.column_color_set[0], 1);
}

TEST_F(SettingsTest, AFailedWriteIsReported) {
  fake::state().folders.insert(kIni);
  EXPECT_FALSE(save_settings_file(options));
  // Removes the first cause of failure, so the second save can fail only through the write itself.
  fake::state().folders.clear();
  fake::state().profile_write_fails = true;
  EXPECT_FALSE(save_settings_file(options));
}

TEST_F(SettingsTest, APathThatCannotBeBuiltIsNoFile) {
  // The folder fills the 260-byte buffer, so "qz.ini" cannot be added.
  fake::state().module_path = "C:\\" + std::string(254, 'd') + "\\qz.exe";
  ASSERT_EQ(settings_file_path(), "");
  // A load that went on with the failed path would pick up this value.
  fake::state().profiles[""]["QZ"]["sort"] = "5";
  load_settings_file(options);
  EXPECT_EQ(options.sort, Options().sort);
  EXPECT_FALSE(save_settings_file(options));
  EXPECT_TRUE(fake::state().profile_writes.empty());
  // With no path there is nothing to delete, which counts as success, whereas a save reports
  // failure.
  EXPECT_TRUE(clear_settings_file());
  EXPECT_TRUE(fake::state().deleted_files.empty());
}

// A folder name outside the ANSI code page has an ANSI form of look-alikes
// or '?', which may name another folder, with a qz.ini of its own; and a
// path past 259 bytes is cut. Neither is the folder of the executable.
TEST_F(SettingsTest, AnAnsiPathThatIsNotTheExecutablesIsNoFile) {
  struct Case {
    const char* name;
    std::string ansi;
    std::u16string wide;
  };
  // This is 264 bytes long, so the cut at 259 falls inside the last folder name. Removing that
  // name leaves a shorter parent folder where qz.ini fits, a valid path but the wrong one.
  const std::string deep = "C:\\" + std::string(200, 'd') + "\\" + std::string(60, 'e');
  const Case cases[] = {
      {"look-alike", "C:\\tools\\A\\qz.exe", u"C:\\tools\\\u0100\\qz.exe"},
      {"question mark", "C:\\tools\\?\\qz.exe", u"C:\\tools\\\u65e5\\qz.exe"},
      {"cut", deep.substr(0, 259), std::u16string(deep.begin(), deep.end()) + u"\\bin\\qz.exe"},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::state().module_path = c.ansi;
    fake::state().module_path_wide = c.wide;
    const std::string other = os::combine_path_ansi(os::remove_file_spec_ansi(c.ansi), "qz.ini");
    // Plants a value in the file the ANSI path leads to, so reading from the wrong folder would
    // show as a sort of 5.
    fake::state().profiles[other]["QZ"]["sort"] = "5";
    Options loaded;
    load_settings_file(loaded);
    EXPECT_EQ(loaded.sort, Options().sort) << c.name;
    EXPECT_FALSE(save_settings_file(loaded)) << c.name;
    EXPECT_TRUE(fake::state().profile_writes.empty()) << c.name;
    clear_settings_file();
    EXPECT_TRUE(fake::state().deleted_files.empty()) << c.name;
  }
  // The same path in both forms is the file beside the executable.
  SetUp();
  // Shows that the refusals above come from the two forms differing, not from a wide path being
  // set.
  fake::state().module_path_wide = u"C:\\qz\\qz.exe";
  put("sort", "5");
  load_settings_file(options);
  EXPECT_EQ(options.sort, 5u);
}

TEST_F(SettingsTest, ClearingDeletesTheFile) {
  put("sort", "5");
  EXPECT_TRUE(clear_settings_file());
  EXPECT_EQ(fake::state().deleted_files, std::vector<std::string>{kIni});
  load_settings_file(options);
  EXPECT_EQ(options.sort, Options().sort);
}

// A missing file is cleared already; one that cannot go is a failure.
TEST_F(SettingsTest, ClearingFailsOnlyWhenTheFileStays) {
  EXPECT_TRUE(clear_settings_file());
  // A folder under the file's own name stands for something that cannot be deleted as a file.
  fake::state().folders.insert(kIni);
  EXPECT_FALSE(clear_settings_file());
}

}  // namespace
