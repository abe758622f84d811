// The export writer against the test double: buffering, encodings, the
// file's life and write failures.
#include "sinks/export_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "exit_code.h"
#include "fake_os.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "writers/export_formats.h"
#include "writers/output.h"

namespace qz {
namespace {

constexpr std::int32_t BUFFER = 65536;
const char16_t* const FILE_NAME = u"C:\\out\\export.csv";
const std::string FILE_KEY = "C:\\out\\export.csv";

class ExportWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  void open_and_start(OutputFormat format = OUTPUT_CSV) {
    export_open(out.exporter, FILE_NAME);
    export_start(out.exporter, format_info(format).file_code_page);
  }
  std::string& file() { return fake::state().files[FILE_KEY].bytes; }
  void write(const std::u16string& text) { export_write(out.exporter, out.console, text); }

  // What export_close must leave in the file: exactly what was written.
  std::string expected;
  void write_tracked(const std::u16string& text) {
    write(text);
    expected += fake::utf8(text);
  }

  Output out;
};

// ---- buffer arithmetic -------------------------------------------------------

struct BufferCase {
  const char* name;
  std::size_t prefill;  // ASCII bytes buffered before the text
  char16_t unit;        // the text: this unit repeated
  std::size_t units;
  std::size_t file_after;   // bytes in the file after the text
  std::int32_t free_after;  // free bytes in the buffer after the text
};

// Bytes per unit: 'x' 1, U+00E9 2, U+20AC 3 in UTF-8.
const BufferCase buffer_cases[] = {
    {"fills_exactly", 65000, u'x', 536, 0, 0},
    {"one_byte_over_flushes_first", 65000, u'x', 537, 65000, BUFFER - 537},
    {"full_buffer_flushed_by_next_text", 65536, u'x', 1, 65536, BUFFER - 1},
    {"text_of_buffer_size_into_empty_buffer_is_copied", 0, u'x', 65536, 0, 0},
    {"text_of_buffer_size_written_directly", 10, u'x', 65536, 10 + 65536, BUFFER},
    {"text_one_below_buffer_size_goes_to_buffer", 10, u'x', 65535, 10, 1},
    {"long_text_written_directly", 0, u'x', 70000, 70000, BUFFER},
    {"converted_text_fills_exactly", 65534, u'\u00e9', 1, 0, 0},
    {"converted_text_one_byte_over", 65535, u'\u00e9', 1, 65535, BUFFER - 2},
    {"long_converted_text_written_directly", 5, u'\u20ac', 21846, 5 + 65538, BUFFER},
    {"converted_text_past_the_stack_area", 100, u'\u00e9', 300, 0, BUFFER - 100 - 600},
};

void PrintTo(const BufferCase& c, std::ostream* out) { *out << c.name; }

class ExportBufferTest : public ExportWriterTest,
                         public ::testing::WithParamInterface<BufferCase> {};

TEST_P(ExportBufferTest, FlushesOnlyWhenTheTextDoesNotFit) {
  const BufferCase& c = GetParam();
  open_and_start();
  // Prefill in pieces below the buffer size, so each goes to the buffer.
  for (std::size_t done = 0; done < c.prefill; done += 30000) {
    write_tracked(std::u16string(std::min<std::size_t>(30000, c.prefill - done), u'a'));
  }
  ASSERT_EQ(file().size(), 0u);
  write_tracked(std::u16string(c.units, c.unit));
  EXPECT_EQ(file().size(), c.file_after);
  EXPECT_EQ(out.exporter.file.size, static_cast<std::size_t>(BUFFER - c.free_after));

  write_tracked(u"end");
  export_close(out.exporter);
  EXPECT_TRUE(file() == expected) << "file differs from the texts written";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportBufferTest, ::testing::ValuesIn(buffer_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportWriterTest, LargeExportArrivesCompleteInBufferSizedWrites) {
  open_and_start();
  for (int row = 0; row < 20000; ++row) {
    write_tracked(u"\"C:\\data\\file" + fake::utf16(std::to_string(row)) + u".txt\"");
    write_tracked(u",");
    write_tracked(u"12345\r\n");
  }
  ASSERT_GT(expected.size(), 4u * BUFFER);
  // Before close the file holds what the flushes wrote; the buffer the rest.
  EXPECT_EQ(expected.compare(0, file().size(), file()), 0);
  EXPECT_GT(file().size(), 3u * BUFFER);
  EXPECT_EQ(expected.size() - file().size(), out.exporter.file.size);
  export_close(out.exporter);
  EXPECT_TRUE(file() == expected);
}

// ---- the file's life -----------------------------------------------------------

TEST_F(ExportWriterTest, CloseFlushesFreesAndClosesTheFile) {
  open_and_start();
  const os::Handle handle = out.exporter.file.handle;
  write(u"Filename\r\n");
  EXPECT_EQ(file(), "");
  export_close(out.exporter);
  EXPECT_EQ(file(), "Filename\r\n");
  EXPECT_EQ(out.exporter.file.bytes, nullptr);
  ASSERT_EQ(fake::state().closed_handles.size(), 1u);
  EXPECT_EQ(fake::state().closed_handles[0], handle);
}

// An earlier export survives a run that ends before writing its own; a
// file the run created stays, empty.
TEST_F(ExportWriterTest, RunEndingBeforeStartLeavesTheFileAsItWas) {
  for (const char* before : {"old contents", ""}) {
    SCOPED_TRACE(before);
    fake::reset();
    out = Output{};
    if (*before != 0) fake::state().files[FILE_KEY].bytes = before;
    export_open(out.exporter, FILE_NAME);
    export_close(out.exporter);
    ASSERT_EQ(fake::state().files.count(FILE_KEY), 1u);
    EXPECT_EQ(file(), before);
    EXPECT_EQ(fake::state().closed_handles.size(), 1u);
  }
}

TEST_F(ExportWriterTest, StartingTheExportReplacesAnEarlierOne) {
  const struct {
    const char* what;
    std::u16string text;
    std::string after;
  } cases[] = {
      {"a shorter export", u"new\r\n", "new\r\n"},
      {"an empty export", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::reset();
    out = Output{};
    fake::state().files[FILE_KEY].bytes = "an older and longer export\r\n";
    open_and_start(OUTPUT_TXT);
    write(c.text);
    export_close(out.exporter);
    EXPECT_EQ(file(), c.after);
  }
}

// The earlier export goes only when this one's first bytes do: a run that
// ends after starting its export but before writing any of it (no service,
// error 8, say) leaves the earlier file as it was.
TEST_F(ExportWriterTest, AnEarlierExportIsReplacedOnlyWhenTheFirstBytesGoOut) {
  const std::string older = "an older and longer export\r\n";
  fake::state().files[FILE_KEY].bytes = older;
  open_and_start(OUTPUT_CSV);
  write(u"Filename\r\n");
  EXPECT_EQ(file(), older) << "still buffered";
  write(std::u16string(70000, u'x'));
  EXPECT_EQ(file().compare(0, 10, "Filename\r\n"), 0);
  export_close(out.exporter);
  EXPECT_EQ(file(), "Filename\r\n" + std::string(70000, 'x'));
}

TEST_F(ExportWriterTest, TextBeforeStartGoesStraightToTheFile) {
  export_open(out.exporter, FILE_NAME);
  write(u"ab\u00e9");
  EXPECT_EQ(file(), "ab\xC3\xA9");
  export_close(out.exporter);
  EXPECT_EQ(file(), "ab\xC3\xA9");
}

TEST_F(ExportWriterTest, SecondExportFileTakesOverAndTheFirstStaysEmpty) {
  export_open(out.exporter, u"C:\\out\\first.csv");
  export_open(out.exporter, u"C:\\out\\second.txt");
  export_start(out.exporter, format_info(OUTPUT_TXT).file_code_page);
  write(u"C:\\a.txt\r\n");
  export_close(out.exporter);
  EXPECT_EQ(fake::state().files["C:\\out\\first.csv"].bytes, "");
  EXPECT_EQ(fake::state().files["C:\\out\\second.txt"].bytes, "C:\\a.txt\r\n");
}

// Created plain, with no attribute and no flag: a read-only file, say,
// would refuse the next run's export to the same name.
TEST_F(ExportWriterTest, TheFileIsCreatedPlainSoTheNextRunCanReplaceIt) {
  for (const std::u16string text : {u"first run", u"second run"}) {
    Output run;
    export_open(run.exporter, FILE_NAME);
    export_start(run.exporter, format_info(OUTPUT_CSV).file_code_page);
    export_write(run.exporter, run.console, text);
    export_close(run.exporter);
    EXPECT_EQ(fake::state().files[FILE_KEY].attributes, 0u);
  }
  EXPECT_EQ(file(), "second run");
}

TEST_F(ExportWriterTest, FileThatCannotBeCreatedIsError5) {
  fake::state().create_fails = true;
  EXPECT_EQ(exit_code_of([&] { export_open(out.exporter, FILE_NAME); }), 5u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 5: Failed to create output file.\r\n");
}

TEST_F(ExportWriterTest, StartWithoutAFileAllocatesNothing) {
  export_start(out.exporter, format_info(OUTPUT_CSV).file_code_page);
  EXPECT_EQ(out.exporter.file.bytes, nullptr);
  export_close(out.exporter);
  EXPECT_TRUE(fake::state().closed_handles.empty());
}

// ---- encodings -------------------------------------------------------------------

struct EncodingCase {
  OutputFormat format;
  const char* bytes;
};

// e acute, euro sign, a check mark (not in 1252), and a character beyond the
// first plane.
const char16_t* const MIXED_TEXT = u"a\u00e9\u20ac\u2713\U0001F600";
const EncodingCase encoding_cases[] = {
    {OUTPUT_CSV, "a\xC3\xA9\xE2\x82\xAC\xE2\x9C\x93\xF0\x9F\x98\x80"},
    {OUTPUT_VFL, "a\xC3\xA9\xE2\x82\xAC\xE2\x9C\x93\xF0\x9F\x98\x80"},
    {OUTPUT_TXT, "a\xC3\xA9\xE2\x82\xAC\xE2\x9C\x93\xF0\x9F\x98\x80"},
    {OUTPUT_M3U8, "a\xC3\xA9\xE2\x82\xAC\xE2\x9C\x93\xF0\x9F\x98\x80"},
};

TEST_F(ExportWriterTest, UnicodeFormatsAreUtf8WithoutByteOrderMark) {
  for (const EncodingCase& c : encoding_cases) {
    SCOPED_TRACE(c.format);
    fake::reset();
    out = Output{};
    open_and_start(c.format);
    write(MIXED_TEXT);
    export_close(out.exporter);
    EXPECT_EQ(file(), c.bytes);
  }
}

TEST_F(ExportWriterTest, M3uIsTheAnsiCodePageWithItsDefaultCharacter) {
  open_and_start(OUTPUT_M3U);
  write(u"a\u00e9\u20ac\u2713");
  export_close(out.exporter);
  EXPECT_EQ(file(), "a\xE9\x80?");
}

// A letter with a macron, a fullwidth backslash and a ligature: the
// system's best fit would make the first two a plain A and a real
// backslash, another folder.
TEST_F(ExportWriterTest, NoLookAlikesInTheAnsiCodePage) {
  const EncodingCase cases[] = {
      {OUTPUT_M3U, "D:\\?\\a?z?.mp3"},
      {OUTPUT_M3U8, "D:\\\xC4\x80\\a\xEF\xBC\xBCz\xEF\xAC\x81.mp3"},
      {OUTPUT_CSV, "D:\\\xC4\x80\\a\xEF\xBC\xBCz\xEF\xAC\x81.mp3"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.format);
    fake::reset();
    out = Output{};
    open_and_start(c.format);
    write(u"D:\\\u0100\\a\uFF3Cz\uFB01.mp3");
    export_close(out.exporter);
    EXPECT_EQ(file(), c.bytes);
  }
}

TEST_F(ExportWriterTest, EncodingFollowsTheFormatAtEachWrite) {
  open_and_start(OUTPUT_CSV);
  write(u"\u00e9");
  out.exporter.code_page = format_info(OUTPUT_M3U).file_code_page;
  write(u"\u00e9");
  export_close(out.exporter);
  EXPECT_EQ(file(), "\xC3\xA9\xE9");
}

TEST_F(ExportWriterTest, WithoutAFileTextGoesToStandardOutputInTheConsoleManner) {
  probe_console(out.console);
  export_start(out.exporter, format_info(OUTPUT_CSV).file_code_page);
  write(u"\"a\u00e9\",1\r\n");
  flush_output(out.console);
  // The redirected console output's code page (1252 here), not UTF-8.
  EXPECT_EQ(fake::state().stdout_bytes, "\"a\xE9\",1\r\n");
  EXPECT_TRUE(fake::state().files.empty());
}

// ---- write failures ----------------------------------------------------------------

TEST_F(ExportWriterTest, FailedWriteOnCloseIsError10) {
  open_and_start();
  fake::state().files[FILE_KEY].fail_writes = true;
  write(u"abc");
  EXPECT_EQ(exit_code_of([&] { export_close(out.exporter); }), 10u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 10: Failed to write output file.\r\n");
  EXPECT_TRUE(fake::state().closed_handles.empty());
}

TEST_F(ExportWriterTest, ShortWriteOfAFullBufferStopsTheRun) {
  open_and_start();
  fake::state().files[FILE_KEY].capacity = 1000;
  write(std::u16string(BUFFER, u'x'));
  EXPECT_EQ(exit_code_of([&] { write(u"y"); }), 10u);
  EXPECT_EQ(file().size(), 1000u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 10: Failed to write output file.\r\n");
}

TEST_F(ExportWriterTest, ShortDirectWriteOfALongTextStopsTheRun) {
  open_and_start();
  fake::state().files[FILE_KEY].capacity = 70000;
  write(u"head");
  EXPECT_EQ(exit_code_of([&] { write(std::u16string(70000, u'x')); }), 10u);
  EXPECT_EQ(file().size(), 70000u);
}

TEST_F(ExportWriterTest, WriteThatFitsTheCapacityExactlyIsNoError) {
  open_and_start();
  fake::state().files[FILE_KEY].capacity = 3;
  write(u"abc");
  export_close(out.exporter);
  EXPECT_EQ(file(), "abc");
  EXPECT_TRUE(fake::state().exits.empty());
}

}  // namespace
}  // namespace qz
