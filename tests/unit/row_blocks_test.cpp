// Long runs of rows formatted on worker threads: the output must be byte for
// byte what the writing thread alone produces, whatever the rows hold, and a
// run must end cleanly when the reader goes, a thread cannot start, or a
// write fails.
#include "writers/row_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_counter.h"
#include "console_transcript.h"
#include "exit_code.h"
#include "fake_os.h"
#include "list_builder.h"
#include "reply_run.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "writers/export_formats.h"
#include "writers/format.h"
#include "writers/output.h"
#include "writers/reply.h"
#include "writers/row_writer.h"

namespace qz {
namespace {

using listtest::ListBuilder;

const char16_t* const FILE_NAME = u"C:\\out\\export";
const std::string FILE_KEY = "C:\\out\\export";
constexpr std::uint64_t TICKS_PER_DAY = 864000000000;
constexpr std::uint64_t YEAR_2020 = 132223104000000000;
// Nine blocks and a part: enough for every worker to take several.
constexpr std::uint32_t ROWS = 9 * BLOCK_ROWS + 321;

const std::initializer_list<std::uint32_t> LIST_COLUMNS = {
    COLUMN_NAME,         COLUMN_PATH,          COLUMN_FILENAME,   COLUMN_SIZE,
    COLUMN_DATE_CREATED, COLUMN_DATE_MODIFIED, COLUMN_ATTRIBUTES, COLUMN_RUN_COUNT};

std::u16string number_text(std::uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Mostly plain ASCII rows, with the rows a worker must leave to the writing
// thread among them: units above 0x7F, a name longer than a block's last
// room, quotes for CSV, folders without a size.
ListBuilder mixed_list(std::uint32_t rows) {
  ListBuilder list(LIST_COLUMNS);
  for (std::uint32_t i = 0; i < rows; ++i) {
    std::u16string name = u"file" + number_text(i) + u".txt";
    if (i % 97 == 5) name = u"caf\u00e9 " + name;
    if (i % 1013 == 7) name = u"\u6587\u4ef6" + name;
    if (i % 301 == 11) name = u"say \"hi\" " + name;
    if (i == 4500) name = std::u16string(30000, u'n');
    const std::u16string path = u"C:\\data\\folder" + number_text(i % 37);
    const bool folder = i % 50 == 3;
    const std::uint64_t size = folder ? NO_VALUE : std::uint64_t{i} * 7919 % 50000000000ULL;
    const std::uint64_t when = YEAR_2020 + std::uint64_t{i} * (TICKS_PER_DAY / 3 + 17);
    list.add({listtest::Field{COLUMN_NAME, name},
              {COLUMN_PATH, path},
              {COLUMN_FILENAME, path + u"\\" + name},
              {COLUMN_SIZE, size},
              {COLUMN_DATE_CREATED, i % 11 == 0 ? NO_VALUE : when - TICKS_PER_DAY * 400},
              {COLUMN_DATE_MODIFIED, when},
              {COLUMN_ATTRIBUTES, std::uint64_t{folder ? 0x10u : 0x20u | (i % 8)}},
              {COLUMN_RUN_COUNT, std::uint64_t{i % 13 * 1000}}},
             folder ? ITEM_FOLDER : 0);
  }
  return list;
}

// Moves the data blocks of every `every`-th item to an odd offset, so that
// their texts can be read only through a copy.
std::vector<unsigned char> misaligned(std::vector<unsigned char> bytes, std::uint32_t every) {
  const auto load = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
  };
  const std::uint32_t items = load(4);
  const std::size_t original_size = bytes.size();
  for (std::uint32_t i = 0; i < items; i += every) {
    const std::size_t record = 20 + 8 * std::size_t{i};
    const std::size_t start = load(record + 4);
    const std::size_t end = i + 1 < items ? load(record + 12) : original_size;
    if (bytes.size() % 2 == 0) bytes.push_back(0);
    const std::size_t moved = bytes.size();
    bytes.insert(bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
    for (int b = 0; b < 4; ++b)
      bytes[record + 4 + b] = static_cast<unsigned char>(moved >> (8 * b));
  }
  return bytes;
}

class RowBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }

  static void reset() {
    fake::reset();
    // Daylight saving half of every year, for the workers' own zone caches.
    fake::state().zone_rule = [](std::uint64_t utc) {
      return (utc / TICKS_PER_DAY) % 365 < 180 ? 120 : 60;
    };
  }

  // The whole output of every row in `format`, written with `workers`
  // workers (0: as many as the processors make, none on one processor).
  static std::string output(const std::vector<unsigned char>& bytes, OutputFormat format,
                            int workers, std::uint32_t processors = 1) {
    reset();
    fake::state().processors = processors;
    Options options;
    Output out;
    options.row_workers = workers;
    probe_console(out.console);
    options.output_format = format;
    options.columns = ColumnList{};
    for (std::uint32_t id : {COLUMN_NAME, COLUMN_PATH, COLUMN_SIZE, COLUMN_DATE_MODIFIED,
                             COLUMN_DATE_CREATED, COLUMN_ATTRIBUTES, COLUMN_RUN_COUNT}) {
      options.columns.ids[options.columns.count++] = id;
    }
    const ResultListV2 list = open_result_list_v2(reinterpret_cast<const std::byte*>(bytes.data()),
                                                  static_cast<std::uint32_t>(bytes.size()));
    if (format == OUTPUT_CONSOLE) {
      write_rows(options, out, list, 0, list.item_count);
      flush_output(out.console);
      return fake::state().stdout_bytes;
    }
    export_open(out.exporter, FILE_NAME);
    export_start(out.exporter, format_info(options.output_format).file_code_page);
    export_format_setup(options, out);
    write_rows(options, out, list, 0, list.item_count);
    export_close(out.exporter);
    return fake::state().files[FILE_KEY].bytes;
  }

  // The same rows on a console whose buffer holds every one of them.
  static std::u16string on_console(const std::vector<unsigned char>& bytes, std::uint32_t rows,
                                   std::uint32_t processors) {
    reset();
    fake::state().processors = processors;
    fake::make_console(200, 25, static_cast<int>(rows) + 30);
    Options options;
    Output out;
    probe_console(out.console);
    options.columns = ColumnList{};
    for (std::uint32_t id : {COLUMN_NAME, COLUMN_PATH, COLUMN_SIZE, COLUMN_DATE_MODIFIED}) {
      options.columns.ids[options.columns.count++] = id;
    }
    const ResultListV2 list = open_result_list_v2(reinterpret_cast<const std::byte*>(bytes.data()),
                                                  static_cast<std::uint32_t>(bytes.size()));
    write_rows(options, out, list, 0, list.item_count);
    flush_output(out.console);
    return consoletest::transcript();
  }
};

// Runs one row either side of the fewest rows that go to workers, and one
// row past a block: a ring that counts a block too few, or a block that
// ends a row early, loses the last rows of the run, in every format.
TEST_F(RowBlocksTest, RunsAtEachBlockEdgeMatchTheWritingThreadAlone) {
  for (const std::uint32_t rows :
       {MIN_ROWS_FOR_WORKERS - 1, MIN_ROWS_FOR_WORKERS, MIN_ROWS_FOR_WORKERS + 1,
        MIN_ROWS_FOR_WORKERS + BLOCK_ROWS + 1}) {
    const std::vector<unsigned char> bytes = mixed_list(rows).bytes();
    const std::string last_name = "file" + std::to_string(rows - 1) + ".txt";
    for (const FormatInfo& format : format_table) {
      SCOPED_TRACE(testing::Message() << rows << " rows, format " << format.id);
      const std::string alone = output(bytes, format.id, 0);
      const std::string shared = output(bytes, format.id, 3);
      EXPECT_EQ(fake::state().threads_started, rows >= MIN_ROWS_FOR_WORKERS ? 3u : 0u);
      EXPECT_NE(alone.find(last_name), std::string::npos);
      EXPECT_EQ(shared.size(), alone.size());
      EXPECT_TRUE(shared == alone)
          << "first difference at byte "
          << std::mismatch(shared.begin(), shared.end(), alone.begin(), alone.end()).first -
                 shared.begin();
    }
    SCOPED_TRACE(testing::Message() << rows << " rows on a console");
    const std::u16string alone = on_console(bytes, rows, 1);
    EXPECT_NE(fake::utf8(alone).find(last_name), std::string::npos);
    EXPECT_TRUE(on_console(bytes, rows, 4) == alone);
  }
}

TEST_F(RowBlocksTest, EveryFormatMatchesTheWritingThreadAlone) {
  const std::vector<unsigned char> bytes = mixed_list(ROWS).bytes();
  for (const FormatInfo& row : format_table) {
    const OutputFormat format = row.id;
    SCOPED_TRACE(format);
    const std::string alone = output(bytes, format, 0);
    EXPECT_EQ(fake::state().threads_started, 0u);
    const std::string shared = output(bytes, format, 3);
    EXPECT_EQ(fake::state().threads_started, 3u);
    EXPECT_LE(fake::state().locale_queries, 1u);  // asked once, before the workers
    EXPECT_GT(alone.size(), ROWS * 10);
    EXPECT_TRUE(shared == alone)
        << "first difference at byte "
        << std::mismatch(shared.begin(), shared.end(), alone.begin(), alone.end()).first -
               shared.begin();
  }
}

// Every format, on as many workers as four processors make: the locale's
// date order is asked once, before the workers start, by the formats that
// show dates in that order (the console and CSV), and never by the others.
TEST_F(RowBlocksTest, EachFormatAsksForTheLocaleOnceWithSeveralProcessors) {
  const std::vector<unsigned char> bytes = mixed_list(ROWS).bytes();
  for (int code = 0; code < FORMAT_COUNT; ++code) {
    const auto format = static_cast<OutputFormat>(code);
    SCOPED_TRACE(format);
    const bool locale_dates = format == OUTPUT_CONSOLE || format == OUTPUT_CSV;
    EXPECT_GT(output(bytes, format, 0, 4).size(), ROWS * 10);
    EXPECT_EQ(fake::state().threads_started, 4u);
    EXPECT_EQ(fake::state().locale_queries, locale_dates ? 1u : 0u);
  }
}

TEST_F(RowBlocksTest, RowsWhoseTextsNeedACopyAreLeftToTheWritingThread) {
  const std::vector<unsigned char> bytes = misaligned(mixed_list(ROWS).bytes(), 7);
  for (OutputFormat format : {OUTPUT_CONSOLE, OUTPUT_CSV, OUTPUT_TXT}) {
    SCOPED_TRACE(format);
    const std::string alone = output(bytes, format, 0);
    const std::string shared = output(bytes, format, 2);
    EXPECT_EQ(fake::state().threads_started, 2u);
    EXPECT_TRUE(shared == alone);
    // The moved rows are really there, names and all.
    EXPECT_NE(alone.find("file7.txt"), std::string::npos);
  }
}

// A message cut short: in its records, in the middle of its values, and one
// byte before its end. Each cut list is a block of exactly its size, so
// that the address sanitizer sees any read past it from any thread.
TEST_F(RowBlocksTest, MessagesCutShortAreReadAlikeByEveryThread) {
  const std::vector<unsigned char> whole = mixed_list(ROWS).bytes();
  const std::size_t records_end = 20 + 8 * std::size_t{ROWS};
  for (std::size_t length :
       {20 + 8 * std::size_t{MIN_ROWS_FOR_WORKERS + 5} + 3,
        records_end + (whole.size() - records_end) / 2 + 1, whole.size() - 1}) {
    SCOPED_TRACE(length);
    const std::vector<unsigned char> cut(whole.begin(),
                                         whole.begin() + static_cast<std::ptrdiff_t>(length));
    for (OutputFormat format : {OUTPUT_CONSOLE, OUTPUT_CSV}) {
      const std::string alone = output(cut, format, 0);
      const std::string shared = output(cut, format, 3);
      EXPECT_EQ(fake::state().threads_started, 3u);
      // A row for every record in the message, with or without its values.
      std::size_t lines = 0;
      for (std::size_t at = alone.find("\r\n"); at != std::string::npos;
           at = alone.find("\r\n", at + 2)) {
        ++lines;
      }
      EXPECT_GE(lines, std::size_t{MIN_ROWS_FOR_WORKERS});
      EXPECT_TRUE(shared == alone);
    }
  }
}

TEST_F(RowBlocksTest, RowsPastABlocksRoomAreWrittenByTheWritingThread) {
  // About 800 bytes a row: a block's room ends some way into its rows.
  ListBuilder list(LIST_COLUMNS);
  for (std::uint32_t i = 0; i < 3 * MIN_ROWS_FOR_WORKERS / 2; ++i) {
    const std::u16string path = u"C:\\" + std::u16string(700 + i % 50, u'd');
    list.add({listtest::Field{COLUMN_NAME, u"f" + number_text(i)},
              {COLUMN_PATH, path},
              {COLUMN_FILENAME, path + u"\\f" + number_text(i)},
              {COLUMN_SIZE, std::uint64_t{i}}});
  }
  const std::vector<unsigned char> bytes = list.bytes();
  for (OutputFormat format : {OUTPUT_CONSOLE, OUTPUT_TXT}) {
    SCOPED_TRACE(format);
    const std::string alone = output(bytes, format, 0);
    const std::string shared = output(bytes, format, 2);
    EXPECT_GT(alone.size(), 700u * 3 * MIN_ROWS_FOR_WORKERS / 2);
    EXPECT_TRUE(shared == alone);
  }
}

TEST_F(RowBlocksTest, WorkersThatCannotStartLeaveTheRowsToTheWritingThread) {
  const std::vector<unsigned char> bytes = mixed_list(ROWS).bytes();
  const std::string alone = output(bytes, OUTPUT_CONSOLE, 0);
  struct Case {
    std::uint32_t failing;
    std::uint32_t started;
  };
  for (const Case c : {Case{3, 0}, Case{2, 1}}) {
    reset();
    Options options;
    Output out;
    options.row_workers = 3;
    probe_console(out.console);
    for (std::uint32_t id : {COLUMN_NAME, COLUMN_PATH, COLUMN_SIZE, COLUMN_DATE_MODIFIED,
                             COLUMN_DATE_CREATED, COLUMN_ATTRIBUTES, COLUMN_RUN_COUNT}) {
      options.columns.ids[options.columns.count++] = id;
    }
    fake::state().thread_starts_failing = c.failing;
    const ResultListV2 list = open_result_list_v2(reinterpret_cast<const std::byte*>(bytes.data()),
                                                  static_cast<std::uint32_t>(bytes.size()));
    const std::uint32_t written = write_rows(options, out, list, 0, list.item_count);
    flush_output(out.console);
    EXPECT_EQ(fake::state().threads_started, c.started);
    EXPECT_TRUE(fake::state().stdout_bytes == alone);
    EXPECT_EQ(written, ROWS);
  }
}

// With one worker the ring holds fewer blocks than the run: a worker is
// left waiting for a slot unless the end of the writing stops it.
TEST_F(RowBlocksTest, AReaderThatGoesStopsTheRunAfterTheSameBytes) {
  const std::vector<unsigned char> bytes = mixed_list(ROWS).bytes();
  struct Run {
    std::string out;
    std::uint32_t writes;
  };
  const auto run = [&](int workers, std::size_t capacity) {
    reset();
    fake::state().stdout_capacity = capacity;
    Options options;
    Output out;
    options.row_workers = workers;
    probe_console(out.console);
    options.columns.ids[options.columns.count++] = COLUMN_NAME;
    options.columns.ids[options.columns.count++] = COLUMN_SIZE;
    const ResultListV2 list = open_result_list_v2(reinterpret_cast<const std::byte*>(bytes.data()),
                                                  static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(exit_code_of([&] {
                write_rows(options, out, list, 0, list.item_count);
                flush_output(out.console);
              }),
              10u);
    EXPECT_TRUE(out.console.redirected.closed);
    return Run{fake::state().stdout_bytes, fake::state().stdout_write_calls};
  };
  struct Case {
    int workers;
    std::size_t capacity;
  };
  for (const Case c : {Case{3, 300000}, Case{1, 50000}}) {
    SCOPED_TRACE(c.workers);
    const Run alone = run(0, c.capacity);
    const Run shared = run(c.workers, c.capacity);
    EXPECT_EQ(fake::state().threads_started, static_cast<std::uint32_t>(c.workers));
    EXPECT_EQ(shared.writes, alone.writes);  // no write after the one that failed
    EXPECT_TRUE(shared.out == alone.out);
    EXPECT_LE(alone.out.size(), c.capacity);
  }
}

// A record broken past the point where the reader of redirected output
// went: one thread never reads it, so the run ends as it would have, with
// no error of the list's; workers that formatted it ahead of the writing
// must not end the run otherwise. Rows of about 300 bytes fill the output's
// buffer, and its first write finds the reader gone, within the first
// block, which a worker formats whole before the writing thread takes it;
// the broken record is near that block's end.
TEST_F(RowBlocksTest, ABreakPastAReaderGoneIsNotTheRunsWithWorkers) {
  ListBuilder list({COLUMN_NAME, COLUMN_PATH, COLUMN_SIZE});
  for (std::uint32_t i = 0; i < ROWS; ++i) {
    list.add({listtest::Field{COLUMN_NAME, u"file" + number_text(i) + u".txt"},
              {COLUMN_PATH, u"C:\\" + std::u16string(280, u'd')},
              {COLUMN_SIZE, std::uint64_t{i}}});
  }
  std::vector<unsigned char> bytes = list.bytes();
  const auto size = static_cast<std::uint32_t>(bytes.size());
  const std::size_t record = 20 + 8 * std::size_t{BLOCK_ROWS - 10};
  for (int b = 0; b < 4; ++b) bytes[record + 4 + b] = static_cast<unsigned char>(size >> (8 * b));
  const auto run = [&](int workers, bool reader_gone) {
    reset();
    return replytest::exit_code_after_reply(REPLY_LIST_V2, bytes, workers, reader_gone,
                                            {COLUMN_NAME, COLUMN_PATH, COLUMN_SIZE});
  };
  for (int workers = 0; workers <= MAX_ROW_WORKERS; ++workers) {
    SCOPED_TRACE(workers);
    EXPECT_EQ(run(workers, false), static_cast<std::uint32_t>(ERROR_REPLY_MALFORMED));
    EXPECT_EQ(run(workers, true), 0u);
  }
}

TEST_F(RowBlocksTest, AFailedExportWriteEndsTheRunWithItsErrorAndNoWorkerLeft) {
  const std::vector<unsigned char> bytes = mixed_list(ROWS).bytes();
  for (int workers : {3, 1}) {
    SCOPED_TRACE(workers);
    reset();
    Options options;
    Output out;
    options.row_workers = workers;
    probe_console(out.console);
    options.output_format = OUTPUT_TXT;
    export_open(out.exporter, FILE_NAME);
    export_start(out.exporter, format_info(options.output_format).file_code_page);
    export_format_setup(options, out);
    fake::state().files[FILE_KEY].fail_writes = true;
    const ResultListV2 list = open_result_list_v2(reinterpret_cast<const std::byte*>(bytes.data()),
                                                  static_cast<std::uint32_t>(bytes.size()));
    EXPECT_THROW(write_rows(options, out, list, 0, list.item_count), fake::ExitCalled);
    EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{10});
    EXPECT_EQ(fake::state().threads_started, static_cast<std::uint32_t>(workers));
  }
}

TEST_F(RowBlocksTest, AllocationsDoNotGrowWithTheRows) {
  const auto counted = [](std::uint32_t rows) {
    ListBuilder builder({COLUMN_NAME, COLUMN_SIZE, COLUMN_DATE_MODIFIED});
    for (std::uint32_t i = 0; i < rows; ++i) {
      builder.add({{COLUMN_NAME, u"file" + number_text(i)},
                   {COLUMN_SIZE, std::uint64_t{i}},
                   {COLUMN_DATE_MODIFIED, YEAR_2020 + std::uint64_t{i} * TICKS_PER_DAY}});
    }
    const ResultListV2 list = builder.open();
    reset();
    Options options;
    Output out;
    options.row_workers = 2;
    probe_console(out.console);
    options.columns.ids[options.columns.count++] = COLUMN_NAME;
    options.columns.ids[options.columns.count++] = COLUMN_SIZE;
    options.columns.ids[options.columns.count++] = COLUMN_DATE_MODIFIED;
    fake::state().stdout_bytes.reserve(4 << 20);  // the double's own, not counted
    alloctest::start();
    write_rows(options, out, list, 0, list.item_count);
    const int allocations = alloctest::stop();
    EXPECT_EQ(fake::state().threads_started, 2u);
    return allocations;
  };
  counted(MIN_ROWS_FOR_WORKERS);  // what is allocated once per process
  const int shorter = counted(MIN_ROWS_FOR_WORKERS);
  EXPECT_EQ(counted(3 * MIN_ROWS_FOR_WORKERS), shorter);
}

TEST(RowWorkersFor, ShortRunsAndSingleProcessorsWriteAlone) {
  struct Case {
    std::uint32_t rows;
    int requested;
    std::uint32_t processors;
    int workers;
  };
  const Case cases[] = {
      {MIN_ROWS_FOR_WORKERS - 1, 3, 8, 0},  // too few rows to share
      {MIN_ROWS_FOR_WORKERS, 0, 1, 0},      // one processor
      {MIN_ROWS_FOR_WORKERS, 0, 2, 2},     {MIN_ROWS_FOR_WORKERS, 0, 16, MAX_ROW_WORKERS},
      {MIN_ROWS_FOR_WORKERS, 2, 16, 2},  // as asked
      {MIN_ROWS_FOR_WORKERS, 1, 1, 1},     {MIN_ROWS_FOR_WORKERS, 9, 1, MAX_ROW_WORKERS},
  };
  for (const Case& c : cases) {
    fake::reset();
    fake::state().processors = c.processors;
    EXPECT_EQ(row_workers_for(c.rows, c.requested), c.workers)
        << c.rows << " rows, " << c.requested << " asked, " << c.processors << " processors";
  }
}

}  // namespace
}  // namespace qz
