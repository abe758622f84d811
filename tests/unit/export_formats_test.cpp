// The export formats against the test double: set-up, probes, rows.
#include "writers/export_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "fake_os.h"
#include "list_builder.h"
#include "model/column_rules.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "writers/format.h"
#include "writers/output.h"
#include "writers/row_context.h"
#include "writers/row_writer.h"

namespace qz {
namespace {

using listtest::Field;
using listtest::ListBuilder;

// One result for the list: its flags word and its values.
struct Item {
  // Zero stands for a file; folder_item sets ITEM_FOLDER, which changes how some formats write
  // missing sizes and attributes.
  std::uint32_t flags = 0;
  std::vector<Field> fields;
  void text(std::uint32_t column, std::u16string value) { fields.emplace_back(column, value); }
  void number(std::uint32_t column, std::uint64_t value) { fields.emplace_back(column, value); }
};

// `requested` alone decides which columns the list carries. An item may hold more: file_item
// always has a size, but a list requested with COLUMN_FILENAME alone reads as having none, which
// is how the tests below get missing columns.
ListBuilder list_of(std::initializer_list<std::uint32_t> requested,
                    const std::vector<Item>& items) {
  ListBuilder builder(requested);
  for (const Item& item : items) builder.add(item.fields, item.flags);
  return builder;
}

// Both constants must spell the same path: the exporter opens the wide one, and the double's file
// map is looked up by the narrow one.
const char16_t* const FILE_NAME = u"C:\\out\\export";
const std::string FILE_KEY = "C:\\out\\export";

// 2024-01-15T12:45:07Z.
constexpr std::uint64_t JAN_15 = 133497963070000000ull;

// Fills `ids` from the front through `count`, so the order given here is the column order the
// set-up sees.
ColumnList columns_of(std::initializer_list<std::uint32_t> ids) {
  ColumnList list;
  for (std::uint32_t id : ids) list.ids[list.count++] = id;
  return list;
}

// Copies only the first `count` entries, so whatever lies behind them in the array cannot affect a
// comparison.
std::vector<std::uint32_t> ids_of(const ColumnList& list) {
  return std::vector<std::uint32_t>(list.ids, list.ids + list.count);
}

// `options`, `out` and the double's state carry over between the helpers. SetUp resets the double
// once per test, so a test that exports more than once resets the double itself, and mostly
// `options` and `out` as well.
class ExportFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  // The run's export steps: file, buffer, set-up; rows; close.
  void start(OutputFormat format, std::initializer_list<std::uint32_t> columns) {
    options.output_format = format;
    // The columns go in before export_format_setup, which may rewrite them: vfl and the path
    // formats replace the chosen list.
    options.columns = columns_of(columns);
    // The file is opened before the set-up because the set-up already writes the header, which has
    // to land in the file.
    export_open(out.exporter, FILE_NAME);
    export_start(out.exporter, format_info(options.output_format).file_code_page);
    export_format_setup(options, out);
  }
  // One row as write_rows writes it, with a row context of its own.
  void write_row_of(const ResultListV2& list, std::uint32_t index) {
    const RowContext row{options, list, out.console, out.dates, scratch};
    write_export_row(row, out, index);
  }
  // Without an argument the list is empty, so the result is just what start() wrote. The builder
  // is taken by value, which leaves the caller's own one usable for another open() afterwards.
  std::string finish(ListBuilder builder = ListBuilder({})) {
    const ResultListV2 list = builder.open();
    for (std::uint32_t i = 0; i < list.item_count; ++i) write_row_of(list, i);
    // The file's bytes are read only after the close, since the exporter may still hold rows in
    // its buffer until then.
    export_close(out.exporter);
    return fake::state().files[FILE_KEY].bytes;
  }
  // `columns` is what the run asks to write and `requested` is what the reply carries; the tests
  // let them differ on purpose. Only the format and the columns are overwritten here, so a date
  // format set before the call stays in force.
  std::string export_of(OutputFormat format, std::initializer_list<std::uint32_t> columns,
                        std::initializer_list<std::uint32_t> requested,
                        const std::vector<Item>& items) {
    start(format, columns);
    return finish(list_of(requested, items));
  }

  Options options;
  Output out;
  std::u16string scratch;
};

Item file_item(std::u16string path, std::uint64_t size) {
  Item item;
  item.text(COLUMN_FILENAME, std::move(path));
  item.number(COLUMN_SIZE, size);
  return item;
}

Item folder_item(std::u16string path, std::uint64_t size) {
  Item item = file_item(std::move(path), size);
  item.flags = ITEM_FOLDER;
  return item;
}

// ---- CSV -------------------------------------------------------------------------

TEST_F(ExportFormatsTest, CsvHeaderJoinsTheHeaderTextsInListOrder) {
  // The header follows the list's order even with COLUMN_FILENAME in it: the filename stays second
  // here, whereas vfl moves it to the front.
  start(OUTPUT_CSV, {COLUMN_SIZE, COLUMN_NAME});
  EXPECT_EQ(finish(), "Size,Name\r\n");
  // The second export needs a fresh double, options and output, or it would start from what the
  // first one left in them.
  fake::reset();
  options = Options{};
  out = Output{};
  start(OUTPUT_CSV, {COLUMN_SIZE, COLUMN_FILENAME});
  EXPECT_EQ(finish(), "Size,Filename\r\n");
}

TEST_F(ExportFormatsTest, CsvRowWritesEveryKindOfValue) {
  // Texts come out in quotes, numbers and dates bare. The comma in a,b.txt therefore does not
  // split the field, and 0x21, which is 0x01 (R) plus 0x20 (A), is written as the letters RA.
  Item item = file_item(u"C:\\docs\\a,b.txt", 1234567);
  item.text(COLUMN_NAME, u"a,b.txt");
  item.text(COLUMN_EXTENSION, u"txt");
  item.number(COLUMN_DATE_MODIFIED, JAN_15);
  item.number(COLUMN_ATTRIBUTES, 0x21);
  item.number(COLUMN_RUN_COUNT, 1234);
  options.date_format = DATE_ISO_UTC;
  const std::string file =
      export_of(OUTPUT_CSV,
                {COLUMN_NAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES,
                 COLUMN_RUN_COUNT, COLUMN_EXTENSION, COLUMN_FILENAME},
                {COLUMN_NAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES,
                 COLUMN_RUN_COUNT, COLUMN_EXTENSION, COLUMN_FILENAME},
                {item});
  EXPECT_EQ(file,
            "Name,Size,Date Modified,Attributes,Run Count,Extension,Filename\r\n"
            "\"a,b.txt\",1234567,2024-01-15T12:45:07Z,RA,1234,\"txt\",\"C:\\docs\\a,b.txt\"\r\n");
}

TEST_F(ExportFormatsTest, CsvDatesFollowTheDateFormat) {
  Item item = file_item(u"C:\\a", 1);
  item.number(COLUMN_DATE_CREATED, JAN_15);
  options.date_format = DATE_FILETIME;
  EXPECT_EQ(export_of(OUTPUT_CSV, {COLUMN_DATE_CREATED}, {COLUMN_DATE_CREATED}, {item}),
            "Date Created\r\n133497963070000000\r\n");
}

TEST_F(ExportFormatsTest, CsvNoValueSizeIsEmptyOnlyForFolders) {
  // NO_VALUE in a file's size is written as the number it is, 18446744073709551615 or 2^64 - 1. A
  // missing date is empty for files and folders alike.
  Item no_date = file_item(u"C:\\f", NO_VALUE);
  no_date.number(COLUMN_DATE_MODIFIED, NO_VALUE);
  Item folder = folder_item(u"C:\\d", NO_VALUE);
  folder.number(COLUMN_DATE_MODIFIED, NO_VALUE);
  // A folder with a real size still writes it, so the empty field takes both the folder flag and
  // NO_VALUE.
  Item sized_folder = folder_item(u"C:\\e", 4096);
  sized_folder.number(COLUMN_DATE_MODIFIED, NO_VALUE);
  EXPECT_EQ(export_of(OUTPUT_CSV, {COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_FILENAME},
                      {COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_FILENAME},
                      {no_date, folder, sized_folder}),
            "Size,Date Modified,Filename\r\n"
            "18446744073709551615,,\"C:\\f\"\r\n"
            ",,\"C:\\d\"\r\n"
            "4096,,\"C:\\e\"\r\n");
}

// Each kind of value: a date the reply does not carry is no date at all,
// not the first day of the calendar.
TEST_F(ExportFormatsTest, CsvColumnTheListDoesNotCarryIsAnEmptyField) {
  // The item has a size of 5, but the list was requested with the filename only. Five of the six
  // columns are thus missing, and each leaves an empty field without quotes, which makes five
  // commas.
  EXPECT_EQ(export_of(OUTPUT_CSV,
                      {COLUMN_FILENAME, COLUMN_SIZE, COLUMN_NAME, COLUMN_DATE_MODIFIED,
                       COLUMN_ATTRIBUTES, COLUMN_RUN_COUNT},
                      {COLUMN_FILENAME}, {file_item(u"C:\\a", 5)}),
            "Filename,Size,Name,Date Modified,Attributes,Run Count\r\n\"C:\\a\",,,,,\r\n");
}

TEST_F(ExportFormatsTest, CsvOfNoResultsIsTheHeaderAlone) {
  EXPECT_EQ(export_of(OUTPUT_CSV, {COLUMN_FILENAME}, {COLUMN_FILENAME}, {}), "Filename\r\n");
}

// `text` is the UTF-16 input and `field` the whole expected field in UTF-8 bytes, outer quotes
// included.
struct QuoteCase {
  const char16_t* text;
  const char* field;
};

// Two quotes become six: each is doubled to make four, and the outer pair is added. Empty text
// still gets its pair, unlike a missing value. U+1F600 is two UTF-16 units but must come out as
// one four-byte sequence.
const QuoteCase quote_cases[] = {
    {u"a\"b", "\"a\"\"b\""},
    {u"", "\"\""},
    {u"plain", "\"plain\""},
    {u"\"\"", "\"\"\"\"\"\""},
    {u"comma, tab\t and\r\nbreak", "\"comma, tab\t and\r\nbreak\""},
    {u"\u00e9\U0001F600", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
};

TEST_F(ExportFormatsTest, CsvQuotingDoublesQuotesAndNothingElse) {
  for (const QuoteCase& c : quote_cases) {
    SCOPED_TRACE(c.field);
    fake::reset();
    options = Options{};
    out = Output{};
    // With no columns the header is a bare line end, which is why the expected text starts with
    // one.
    start(OUTPUT_CSV, {});
    write_csv_quoted(out, c.text);
    EXPECT_EQ(finish(), std::string("\r\n") + c.field);
  }
}

// Each of the 700 rounds adds two units and expects four bytes, a doubled quote and a two-byte
// letter, so 1400 units become 2802 bytes with the outer quotes. Text of this length shows up any
// pair or letter lost where output is written in pieces.
TEST_F(ExportFormatsTest, CsvQuotingOfALongTextWithQuotesIsWhole) {
  std::u16string text;
  std::string field = "\"";
  for (int i = 0; i < 700; ++i) {
    text += u"\"\u00e9";
    field += "\"\"\xC3\xA9";
  }
  field += "\"";
  start(OUTPUT_CSV, {});
  write_csv_quoted(out, text);
  EXPECT_EQ(finish(), "\r\n" + field);
}

// ---- vfl -------------------------------------------------------------------------

TEST_F(ExportFormatsTest, VflSetupKeepsOnlyTheChosenValueColumnsBehindTheFilename) {
  // Name, path, run count and access date are dropped, and the filename is put first though it was
  // not chosen. The rest take the format's own order: attributes were given before size but end up
  // last. The modified date was not chosen and is not added, yet the header names all five fields.
  start(OUTPUT_VFL, {COLUMN_NAME, COLUMN_ATTRIBUTES, COLUMN_PATH, COLUMN_RUN_COUNT, COLUMN_SIZE,
                     COLUMN_DATE_ACCESSED, COLUMN_DATE_CREATED});
  EXPECT_EQ(ids_of(options.columns),
            (std::vector<std::uint32_t>{COLUMN_FILENAME, COLUMN_SIZE, COLUMN_DATE_CREATED,
                                        COLUMN_ATTRIBUTES}));
  EXPECT_EQ(finish(), "Filename,Size,Date Modified,Date Created,Attributes\r\n");
}

TEST_F(ExportFormatsTest, VflRowHasFiveFieldsWithRawDates) {
  // The rows take their values from the list, not from the chosen columns: only the filename is
  // chosen here and all five fields are filled. DATE_ISO_LOCAL has no effect on the raw dates, and
  // 0x21 is written in decimal as 33.
  Item item = file_item(u"C:\\x\"y", 42);
  item.number(COLUMN_DATE_MODIFIED, JAN_15);
  item.number(COLUMN_DATE_CREATED, JAN_15 - 1);
  item.number(COLUMN_ATTRIBUTES, 0x21);
  options.date_format = DATE_ISO_LOCAL;
  EXPECT_EQ(export_of(OUTPUT_VFL, {COLUMN_FILENAME},
                      {COLUMN_FILENAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_DATE_CREATED,
                       COLUMN_ATTRIBUTES},
                      {item}),
            "Filename,Size,Date Modified,Date Created,Attributes\r\n"
            "\"C:\\x\"\"y\",42,133497963070000000,133497963069999999,33\r\n");
}

// Unlike CSV, a file's NO_VALUE size is empty here too. Attributes are still written when they are
// 0.
TEST_F(ExportFormatsTest, VflNoValuesAreEmptyForFilesAndFoldersAlike) {
  Item file = file_item(u"C:\\f", NO_VALUE);
  file.number(COLUMN_DATE_MODIFIED, NO_VALUE);
  file.number(COLUMN_DATE_CREATED, NO_VALUE);
  Item folder = folder_item(u"C:\\d", NO_VALUE);
  folder.number(COLUMN_DATE_MODIFIED, NO_VALUE);
  folder.number(COLUMN_DATE_CREATED, NO_VALUE);
  folder.number(COLUMN_ATTRIBUTES, 0x10);
  file.number(COLUMN_ATTRIBUTES, 0);
  EXPECT_EQ(export_of(OUTPUT_VFL, {},
                      {COLUMN_FILENAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_DATE_CREATED,
                       COLUMN_ATTRIBUTES},
                      {file, folder}),
            "Filename,Size,Date Modified,Date Created,Attributes\r\n"
            "\"C:\\f\",,,,0\r\n"
            "\"C:\\d\",,,,16\r\n");
}

TEST_F(ExportFormatsTest, VflWithoutValuesDerivesAttributesFromTheFolderFlag) {
  // The list carries no attributes, so the field comes from the item's flags word: 16, the value
  // of the Windows directory attribute 0x10, for a folder and 0 for a file.
  EXPECT_EQ(export_of(OUTPUT_VFL, {}, {COLUMN_FILENAME},
                      {file_item(u"C:\\f", 1), folder_item(u"C:\\d", 1)}),
            "Filename,Size,Date Modified,Date Created,Attributes\r\n"
            "\"C:\\f\",,,,0\r\n"
            "\"C:\\d\",,,,16\r\n");
}

TEST_F(ExportFormatsTest, VflItemWithoutAFilenameHasAnEmptyFirstField) {
  // A filename the list does not carry gives an empty field without quotes, so the row starts with
  // its comma. The size is still written in its own place.
  EXPECT_EQ(export_of(OUTPUT_VFL, {}, {COLUMN_SIZE}, {file_item(u"C:\\f", 7)}),
            "Filename,Size,Date Modified,Date Created,Attributes\r\n,7,,,0\r\n");
}

struct ProbeCase {
  const char* name;
  std::vector<std::uint32_t> before;
  // Pairs of a field kind and whether the probe's answer was non-zero, applied in this order.
  std::vector<std::pair<int, bool>> answers;
  std::vector<std::uint32_t> after;
};

// The cases pin the kinds down: 1 is size, 4 date modified, 3 date created and 6 attributes. A
// non-zero answer takes the column out if it is held and appends it, so filename, size, attributes
// with {1, true} becomes filename, attributes, size. A zero answer removes nothing.
const ProbeCase probe_cases[] = {
    {"all_zero",
     {COLUMN_FILENAME},
     {{1, false}, {4, false}, {3, false}, {6, false}},
     {COLUMN_FILENAME}},
    {"all_available",
     {COLUMN_FILENAME},
     {{1, true}, {4, true}, {3, true}, {6, true}},
     {COLUMN_FILENAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_DATE_CREATED, COLUMN_ATTRIBUTES}},
    {"some_available",
     {COLUMN_FILENAME},
     {{1, false}, {4, true}, {3, false}, {6, true}},
     {COLUMN_FILENAME, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES}},
    {"held_column_moves_to_the_end",
     {COLUMN_FILENAME, COLUMN_SIZE, COLUMN_ATTRIBUTES},
     {{1, true}, {4, false}, {3, false}, {6, false}},
     {COLUMN_FILENAME, COLUMN_ATTRIBUTES, COLUMN_SIZE}},
    {"zero_keeps_a_held_column",
     {COLUMN_FILENAME, COLUMN_SIZE},
     {{1, false}},
     {COLUMN_FILENAME, COLUMN_SIZE}},
    {"unknown_kind_changes_nothing", {COLUMN_FILENAME}, {{2, true}, {0, true}}, {COLUMN_FILENAME}},
};

TEST_F(ExportFormatsTest, FieldProbesMoveTheirColumnOnANonZeroAnswer) {
  for (const ProbeCase& c : probe_cases) {
    SCOPED_TRACE(c.name);
    options.columns = ColumnList{};
    for (std::uint32_t id : c.before) options.columns.ids[options.columns.count++] = id;
    // The order of the answers matters, as each one that moves a column puts it behind those
    // before it.
    for (const auto& [kind, available] : c.answers) apply_field_probe(options, kind, available);
    EXPECT_EQ(ids_of(options.columns), c.after);
  }
}

// ---- TXT, M3U, M3U8 ------------------------------------------------------------

TEST_F(ExportFormatsTest, PathFormatsWriteOnePlainPathPerLine) {
  for (OutputFormat format : {OUTPUT_TXT, OUTPUT_M3U, OUTPUT_M3U8}) {
    SCOPED_TRACE(format);
    fake::reset();
    options = Options{};
    out = Output{};
    // The set-up has to throw away the other three columns and keep the filename, whatever its
    // place in the list.
    start(format, {COLUMN_SIZE, COLUMN_NAME, COLUMN_FILENAME, COLUMN_DATE_RUN});
    EXPECT_EQ(ids_of(options.columns), std::vector<std::uint32_t>{COLUMN_FILENAME});
    // Quotes and commas go out as they are, since a line holds nothing but the path. The second
    // item's empty path still ends its line, hence the two line ends in a row.
    EXPECT_EQ(finish(list_of({COLUMN_FILENAME, COLUMN_SIZE},
                             {file_item(u"C:\\a \"b\",c.mp3", 1), file_item(u"", 2)})),
              "C:\\a \"b\",c.mp3\r\n\r\n");
  }
}

TEST_F(ExportFormatsTest, PathFormatsOfNoResultsAreEmptyFiles) {
  for (OutputFormat format : {OUTPUT_TXT, OUTPUT_M3U, OUTPUT_M3U8}) {
    SCOPED_TRACE(format);
    fake::reset();
    options = Options{};
    out = Output{};
    start(format, {COLUMN_FILENAME});
    // These formats have no header, so not even a line end may be written.
    EXPECT_EQ(finish(list_of({COLUMN_FILENAME}, {})), "");
  }
}

TEST_F(ExportFormatsTest, PathRowWithoutAFilenameIsAnEmptyLine) {
  // The line end is written even without a path, so the file keeps one line per result.
  EXPECT_EQ(export_of(OUTPUT_TXT, {}, {COLUMN_SIZE}, {file_item(u"C:\\a", 1)}), "\r\n");
}

TEST_F(ExportFormatsTest, M3uUsesTheAnsiCodePageAndM3u8Utf8) {
  // The u-umlaut exists in the ANSI code page as the byte FC, while the check mark does not and
  // becomes '?'. UTF-8 keeps both, as C3 BC and E2 9C 93.
  const std::vector<Item> items = {file_item(u"C:\\m\u00fcsic\\\u2713.mp3", 1)};
  EXPECT_EQ(export_of(OUTPUT_M3U, {}, {COLUMN_FILENAME}, items), "C:\\m\xFCsic\\?.mp3\r\n");
  fake::reset();
  options = Options{};
  out = Output{};
  EXPECT_EQ(export_of(OUTPUT_M3U8, {}, {COLUMN_FILENAME}, items),
            "C:\\m\xC3\xBCsic\\\xE2\x9C\x93.mp3\r\n");
}

TEST_F(ExportFormatsTest, LongPathIsWrittenWhole) {
  // 303 units become 603 bytes, since each of the 300 accented letters takes two. The path is also
  // longer than the classic Windows limit of 260 characters, and neither the plain nor the quoted
  // form may cut it.
  const std::u16string path = u"C:\\" + std::u16string(300, u'\u00e9');
  const std::string expected = "C:\\" + fake::utf8(std::u16string(300, u'\u00e9'));
  EXPECT_EQ(export_of(OUTPUT_TXT, {}, {COLUMN_FILENAME}, {file_item(path, 1)}), expected + "\r\n");
  fake::reset();
  options = Options{};
  out = Output{};
  EXPECT_EQ(export_of(OUTPUT_CSV, {COLUMN_FILENAME}, {COLUMN_FILENAME}, {file_item(path, 1)}),
            "Filename\r\n\"" + expected + "\"\r\n");
}

// ---- JSON ------------------------------------------------------------------------

TEST_F(ExportFormatsTest, JsonRowTypesEveryKindOfValueAndNullsWhatIsMissing) {
  Item item = file_item(u"C:\\docs\\a\"b.txt", 1234567);
  item.text(COLUMN_NAME, u"a\"b.txt");
  item.text(COLUMN_EXTENSION, u"txt");
  // Five ticks of 100 ns are 500 ns, which must appear as the fraction .0000005; a date on a whole
  // second has no fraction at all.
  item.number(COLUMN_DATE_MODIFIED, JAN_15 + 5);
  item.number(COLUMN_ATTRIBUTES, 0x21);
  item.number(COLUMN_RUN_COUNT, 1234);
  options.date_format = DATE_FILETIME;  // not applied
  // Grouping must not reach JSON either: 1,234,567 would not be a valid number, so the size stays
  // 1234567.
  options.digit_grouping = 1;
  EXPECT_EQ(
      export_of(OUTPUT_JSON,
                {COLUMN_NAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES,
                 COLUMN_RUN_COUNT, COLUMN_EXTENSION, COLUMN_PATH, COLUMN_DATE_RUN, COLUMN_FILENAME},
                {COLUMN_NAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES,
                 COLUMN_RUN_COUNT, COLUMN_EXTENSION, COLUMN_FILENAME},
                {item}),
      "{\"folder\":false,\"name\":\"a\\\"b.txt\",\"size\":1234567,"
      "\"date_modified\":\"2024-01-15T12:45:07.0000005Z\",\"attributes\":33,"
      "\"run_count\":1234,\"extension\":\"txt\",\"path\":null,\"date_run\":null,"
      "\"filename\":\"C:\\\\docs\\\\a\\\"b.txt\"}\r\n");
}

TEST_F(ExportFormatsTest, JsonNoValuesAreNullForFilesAndFoldersAlike) {
  Item file = file_item(u"C:\\f", NO_VALUE);
  file.number(COLUMN_DATE_CREATED, NO_VALUE);
  Item folder = folder_item(u"C:\\d", NO_VALUE);
  // 2^63 is the first value above the signed 64-bit range, and as a date it counts as missing just
  // as NO_VALUE does.
  folder.number(COLUMN_DATE_CREATED, std::uint64_t{1} << 63);
  // Zero is a real value in both columns: the size is written as 0 and the date as the first
  // instant a FILETIME can hold, the start of 1601.
  Item sized_folder = folder_item(u"C:\\e", 0);
  sized_folder.number(COLUMN_DATE_CREATED, 0);
  EXPECT_EQ(
      export_of(OUTPUT_JSON, {COLUMN_SIZE, COLUMN_DATE_CREATED},
                {COLUMN_SIZE, COLUMN_DATE_CREATED, COLUMN_FILENAME}, {file, folder, sized_folder}),
      "{\"folder\":false,\"size\":null,\"date_created\":null}\r\n"
      "{\"folder\":true,\"size\":null,\"date_created\":null}\r\n"
      "{\"folder\":true,\"size\":0,\"date_created\":\"1601-01-01T00:00:00Z\"}\r\n");
}

TEST_F(ExportFormatsTest, JsonHasNoHeaderAndKeepsTheColumns) {
  EXPECT_EQ(export_of(OUTPUT_JSON, {COLUMN_SIZE, COLUMN_NAME}, {COLUMN_SIZE, COLUMN_NAME}, {}), "");
  EXPECT_EQ(ids_of(options.columns), (std::vector<std::uint32_t>{COLUMN_SIZE, COLUMN_NAME}));
}

// Rows of plain ASCII go as bytes, others through the conversion: the
// same line either way, and the same again formatted for a worker.
TEST_F(ExportFormatsTest, JsonRowsAreTheSameBytesOnEveryPath) {
  const std::u16string names[] = {u"plain\t\x01.txt", u"caf\u00e9\U0001F600\xD800.txt"};
  const std::string lines[] = {
      "{\"folder\":false,\"name\":\"plain\\t\\u0001.txt\",\"size\":7}\r\n",
      "{\"folder\":false,\"name\":\"caf\xC3\xA9\xF0\x9F\x98\x80\\ud800.txt\",\"size\":7}\r\n"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(lines[i]);
    fake::reset();
    out = Output{};
    Item item;
    item.text(COLUMN_NAME, names[i]);
    item.number(COLUMN_SIZE, 7);
    ListBuilder builder = list_of({COLUMN_NAME, COLUMN_SIZE}, {item});
    start(OUTPUT_JSON, {COLUMN_NAME, COLUMN_SIZE});
    // finish() works on a copy of the builder, so the same list can be opened again below for the
    // direct call.
    EXPECT_EQ(finish(builder), lines[i]);
    char room[256];
    std::size_t size = 0;
    const ResultListV2 list = builder.open();
    const RowContext row{options, list, out.console, out.dates, scratch};
    // Formats the same row straight into `room`, past the exporter, which is already closed. It
    // still depends on the format and columns that start() left in `options`.
    const bool as_bytes = export_row_as_bytes(row, 0, ByteRoom{room, room + 256}, size);
    // Only the ASCII row can be made as bytes. For the other the call returns false, and `room`
    // and `size` are not looked at.
    EXPECT_EQ(as_bytes, i == 0);
    if (as_bytes) {
      EXPECT_EQ(std::string(room, size), lines[i]);
    }
  }
}

TEST_F(ExportFormatsTest, JsonOnStandardOutputIsUtf8WhateverTheCodePage) {
  // The code page must be set before probe_console, which reads it from the double. Code page 1252
  // would give the accented letter as the single byte E9 and has no form for the second character,
  // so the expected bytes can only come from UTF-8.
  fake::state().console_input_cp = 1252;
  probe_console(out.console);
  options.output_format = OUTPUT_JSON;
  options.columns = columns_of({COLUMN_NAME});
  // There is no export_open before this, so the rows go to standard output instead of a file.
  export_start(out.exporter, format_info(options.output_format).file_code_page);
  export_format_setup(options, out);
  Item item;
  item.text(COLUMN_NAME, u"\u00e9\u65e5");
  ListBuilder builder = list_of({COLUMN_NAME}, {item});
  const ResultListV2 list = builder.open();
  write_row_of(list, 0);
  // The output is buffered, so it has to be flushed before the double's bytes are compared.
  flush_output(out.console);
  EXPECT_EQ(fake::state().stdout_bytes, "{\"folder\":false,\"name\":\"\xC3\xA9\xE6\x97\xA5\"}\r\n");
}

TEST_F(ExportFormatsTest, OtherFormatsOnStandardOutputKeepTheConsoleCodePage) {
  fake::state().console_input_cp = 1252;
  probe_console(out.console);
  options.output_format = OUTPUT_TXT;
  // The same steps as in the JSON test above, but the accented letter now comes out as the one
  // byte E9 of code page 1252. No columns are set here, because the TXT set-up puts in the
  // filename itself.
  export_start(out.exporter, format_info(options.output_format).file_code_page);
  export_format_setup(options, out);
  Item item;
  item.text(COLUMN_FILENAME, u"\u00e9");
  ListBuilder builder = list_of({COLUMN_FILENAME}, {item});
  const ResultListV2 list = builder.open();
  write_row_of(list, 0);
  flush_output(out.console);
  EXPECT_EQ(fake::state().stdout_bytes, "\xE9\r\n");
}

TEST_F(ExportFormatsTest, ConsoleFormatIsLeftAlone) {
  options.columns = columns_of({COLUMN_SIZE, COLUMN_NAME});
  // The output format is still the default of Options. For it the set-up must neither touch the
  // columns nor write a header.
  export_format_setup(options, out);
  EXPECT_EQ(ids_of(options.columns), (std::vector<std::uint32_t>{COLUMN_SIZE, COLUMN_NAME}));
  EXPECT_EQ(fake::state().stdout_bytes, "");
}

// ---- the first unit above ASCII ----------------------------------------------------

// Every text of one row holding `value`, in `format`: to its export file,
// or, for a format that writes no file, to redirected output in UTF-8.
std::string row_holding(OutputFormat format, const std::u16string& value) {
  // Runs a whole export from a clean double with its own options and output, so that two calls
  // differ only in `value`. What an earlier call left in the double is gone afterwards.
  fake::reset();
  fake::state().console_input_cp = os::CP_UTF8_CODE;
  Options options;
  Output out;
  std::u16string scratch;
  probe_console(out.console);
  options.output_format = format;
  options.columns = columns_of({COLUMN_NAME, COLUMN_PATH, COLUMN_FILENAME});
  const bool to_file = format_info(format).exported;
  if (to_file) export_open(out.exporter, FILE_NAME);
  export_start(out.exporter, format_info(format).file_code_page);
  export_format_setup(options, out);
  Item item;
  item.text(COLUMN_NAME, value);
  item.text(COLUMN_PATH, value);
  item.text(COLUMN_FILENAME, value);
  ListBuilder builder = list_of({COLUMN_NAME, COLUMN_PATH, COLUMN_FILENAME}, {item});
  const ResultListV2 list = builder.open();
  // Goes through write_rows and not write_export_row, so that formats which are not exported take
  // their usual path as well.
  write_rows(options, out, list, 0, list.item_count);
  if (!to_file) {
    flush_output(out.console);
    return fake::state().stdout_bytes;
  }
  export_close(out.exporter);
  return fake::state().files[FILE_KEY].bytes;
}

// U+0080, the lowest unit that is not its own byte, alone, inside a text,
// and before or after U+0000, where a text ends: in every format written in
// UTF-8 it is the two bytes C2 80, just as U+0081 is C2 81, never the raw
// byte 0x80.
TEST_F(ExportFormatsTest, TheFirstUnitAboveAsciiIsUtf8InEveryUtf8Format) {
  // The last two values need an explicit length, as the constructor would otherwise stop at
  // U+0000. In the third the text ends after U+0080; in the fourth it ends before it, so nothing
  // of it may appear.
  const std::u16string values[] = {u"\u0080", u"a\u0080b", std::u16string(u"\u0080\0b", 3),
                                   std::u16string(u"\0\u0080", 2)};
  for (const FormatInfo& format : format_table) {
    // The bytes C2 80 hold for UTF-8 alone, so formats with another code page are left out.
    if (format.file_code_page != os::CP_UTF8_CODE) continue;
    for (const std::u16string& value : values) {
      SCOPED_TRACE(testing::Message()
                   << "format " << format.id << ", " << value.size() << " units");
      // The expected output is not spelled out per format. It is made by writing the same row with
      // U+0081 in place of U+0080 and then turning each C2 81 into C2 80, so headers, quotes and
      // padding need no copy here.
      std::u16string next = value;
      std::replace(next.begin(), next.end(), u'\u0080', u'\u0081');
      std::string expected = row_holding(format.id, next);
      const bool shown = value[0] != 0;
      // Keeps the comparison from passing on nothing: the pair must be there when the text starts
      // with the unit, and must be absent when U+0000 comes first.
      EXPECT_EQ(expected.find("\xC2\x81") != std::string::npos, shown) << expected;
      for (std::size_t at = expected.find("\xC2\x81"); at != std::string::npos;
           at = expected.find("\xC2\x81", at + 2)) {
        expected[at + 1] = '\x80';
      }
      EXPECT_EQ(row_holding(format.id, value), expected);
    }
  }
}

// ---- no heap per row -------------------------------------------------------------

TEST_F(ExportFormatsTest, RowsOfEveryFormatAllocateNothing) {
  // The quotes in the path and the name make the rows go through CSV doubling and JSON escaping
  // too, not just plain copying.
  Item item = file_item(u"C:\\data\\report \"final\".txt", 1234);
  item.text(COLUMN_NAME, u"report \"final\".txt");
  item.number(COLUMN_DATE_MODIFIED, JAN_15);
  item.number(COLUMN_ATTRIBUTES, 0x20);
  ListBuilder builder =
      list_of({COLUMN_NAME, COLUMN_FILENAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES},
              std::vector<Item>(50, item));
  options.date_format = DATE_ISO_UTC;
  for (const FormatInfo& row : format_table) {
    if (!row.exported) continue;
    const OutputFormat format = row.id;
    SCOPED_TRACE(format);
    fake::reset();
    // Opening the file and setting up the format may allocate, so this stays outside the counted
    // stretch, as does the close. The path formats replace these columns with the filename, which
    // is why the list carries it.
    start(format, {COLUMN_NAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES});
    const ResultListV2 list = builder.open();
    // Counting covers the 50 rows alone, the first one included, so not even a buffer that grows
    // once and is then reused is allowed.
    alloctest::start();
    for (std::uint32_t i = 0; i < list.item_count; ++i) write_row_of(list, i);
    EXPECT_EQ(alloctest::stop(), 0);
    export_close(out.exporter);
  }
}

}  // namespace
}  // namespace qz
