// Values of the results on the console against the test double: each
// control unit shows as '?', one for one, on every path that writes a
// value there (rows, highlighted rows, the Pager's cells, version-1 lines,
// the formats written without a file), and the grid stays as it is. The
// same values redirected and in export files keep every unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os.h"
#include "list_builder.h"
#include "model/formats.h"
#include "model/options.h"
#include "service_list_bytes.h"
#include "sinks/code_page_flags.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "sinks/shown_text.h"
#include "writers/export_formats.h"
#include "writers/output.h"
#include "writers/pager.h"
#include "writers/reply.h"
#include "writers/row_writer.h"

namespace qz {
namespace {

using listtest::ListBuilder;

// An escape sequence, a bell, a carriage return, a C1 CSI and every edge
// of the control ranges (U+001F, U+0020, U+007E, U+007F, U+0080, U+009F,
// U+00A0): 17 units.
const std::u16string RAW =
    u"\x1b[31mR\x07\r\x9b"
    u"\x1f\x20\x7e\x7f\x80\x9f\xa0"
    u"b";
const std::u16string SHOWN =
    u"?[31mR???"
    u"? ~???\xa0"
    u"b";
// Controls that are all ASCII: a redirected row of them goes as bytes.
const std::u16string RAW_ASCII =
    u"\x1b]2;T\x07\r\x7f"
    u"c";
const std::u16string SHOWN_ASCII = u"?]2;T???c";

std::u16string spaces(std::size_t n) { return std::u16string(n, u' '); }

std::string encoded(std::uint32_t code_page, const std::u16string& text) {
  const int units = static_cast<int>(text.size());
  const std::uint32_t flags = conversion_flags(code_page);
  const int size = os::wide_to_multibyte(code_page, text.data(), units, nullptr, 0, flags);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  os::wide_to_multibyte(code_page, text.data(), units, bytes.data(), size, flags);
  return bytes;
}

// Header, records, then each item's name and path, as the service sends it.
servicetest::Bytes list_v1(const std::u16string& path, const std::u16string& name) {
  servicetest::Bytes bytes;
  bytes.u32(0).u32(1).u32(1).u32(0).u32(0).u32(1).u32(0);
  bytes.u32(0).u32(40).u32(0);
  bytes.text_v1(name);
  bytes.patch_u32(36, bytes.size());
  bytes.text_v1(path);
  return bytes;
}

class ConsoleValues : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  // A console on both standard handles, or redirected output in UTF-8, so
  // that every unit written there can be compared.
  void on_console() {
    fake::make_console(80, 25, 50);
    fake::state().stdin_is_console = true;
    probe_console(out.console);
  }
  void redirected() {
    fake::state().console_input_cp = os::CP_UTF8_CODE;
    probe_console(out.console);
  }

  void show(std::initializer_list<std::uint32_t> columns) {
    options.columns.count = 0;
    for (std::uint32_t id : columns) options.columns.ids[options.columns.count++] = id;
  }

  std::string stdout_bytes() {
    flush_output(out.console);
    return fake::state().stdout_bytes;
  }

  // Every text the console was given, in order.
  static std::u16string console_text() {
    std::u16string text;
    for (const fake::ConsoleWrite& write : fake::state().console_writes) text += write.text;
    return text;
  }

  // Control units the console was given, other than qz's own line ends.
  static int controls_written() {
    int count = 0;
    for (const fake::ConsoleWrite& write : fake::state().console_writes) {
      if (write.text == u"\r\n") continue;
      for (char16_t unit : write.text) count += is_control_unit(unit);
    }
    return count;
  }

  static std::vector<std::uint16_t> attributes(int y, int x, int width) {
    std::vector<std::uint16_t> out;
    const auto& s = fake::state();
    for (int i = x; i < x + width; ++i) {
      out.push_back(s.cells[static_cast<std::size_t>(y) * s.screen.size_x + i].attribute);
    }
    return out;
  }

  void deliver_v1(const servicetest::Bytes& bytes) {
    ReplyTarget target{options, out};
    reply_window_proc(&target,
                      os::CopyData{REPLY_LIST_V1, bytes.size(),
                                   reinterpret_cast<const std::byte*>(bytes.bytes.data())});
  }

  Options options;
  Output out;
};

// Name, size: the value's width is its length, controls and all.
std::u16string name_and_size_row(const std::u16string& name) {
  return name + spaces(30 - name.size()) + u" " + spaces(9) + u"1,234";
}

ListBuilder names_list() {
  ListBuilder list({COLUMN_NAME, COLUMN_SIZE});
  list.add({{COLUMN_NAME, RAW}, {COLUMN_SIZE, 1234}});
  list.add({{COLUMN_NAME, RAW_ASCII}, {COLUMN_SIZE, 1234}});
  list.add({{COLUMN_NAME, std::u16string(17, u'n')}, {COLUMN_SIZE, 1234}});
  return list;
}

// Rows and the Pager show the same rows: each control as '?', every column
// in its place.
TEST_F(ConsoleValues, RowsAndThePagerShowControlsAsQuestionMarks) {
  for (bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "Pager" : "rows");
    fake::reset();
    out = Output{};
    on_console();
    show({COLUMN_NAME, COLUMN_SIZE});
    ListBuilder list = names_list();
    if (paged) {
      run_pager(options, out, list.open());
    } else {
      write_rows(options, out, list.open(), 0, 3);
    }
    EXPECT_EQ(fake::screen_row(0).substr(0, 45), name_and_size_row(SHOWN));
    EXPECT_EQ(fake::screen_row(1).substr(0, 45), name_and_size_row(SHOWN_ASCII));
    EXPECT_EQ(fake::screen_row(2).substr(0, 45), name_and_size_row(std::u16string(17, u'n')));
    EXPECT_EQ(controls_written(), 0);
  }
}

// Between its markers and around them, with the highlight on the cells it
// had.
TEST_F(ConsoleValues, HighlightedValuesShowControlsAsQuestionMarks) {
  for (bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "Pager" : "rows");
    fake::reset();
    out = Output{};
    on_console();
    show({COLUMN_HIGHLIGHTED_NAME, COLUMN_SIZE});
    ListBuilder list({COLUMN_HIGHLIGHTED_NAME, COLUMN_SIZE});
    list.add({{COLUMN_HIGHLIGHTED_NAME, u"\r*\x1b\x9b*\x07y"}, {COLUMN_SIZE, 1234}});
    if (paged) {
      run_pager(options, out, list.open());
    } else {
      write_rows(options, out, list.open(), 0, 1);
    }
    EXPECT_EQ(fake::screen_row(0).substr(0, 45), name_and_size_row(u"????y"));
    EXPECT_EQ(attributes(0, 0, 6), (std::vector<std::uint16_t>{7, 10, 10, 7, 7, 7}));
    EXPECT_EQ(controls_written(), 0);
  }
}

TEST_F(ConsoleValues, VersionOneLinesShowControlsAsQuestionMarks) {
  on_console();
  deliver_v1(list_v1(u"C:\\\x1b]2;T\x07", RAW));
  EXPECT_EQ(fake::screen_row(0).substr(0, 27), u"C:\\?]2;T?\\" + SHOWN);
  EXPECT_EQ(fake::screen_row(1), spaces(80));
  EXPECT_EQ(controls_written(), 0);
}

TEST_F(ConsoleValues, RedirectedRowsAndLinesKeepEveryUnit) {
  redirected();
  show({COLUMN_NAME, COLUMN_SIZE});
  ListBuilder list = names_list();
  write_rows(options, out, list.open(), 0, 2);
  const std::u16string rows =
      name_and_size_row(RAW) + u"\r\n" + name_and_size_row(RAW_ASCII) + u"\r\n";
  EXPECT_EQ(stdout_bytes(), fake::utf8(rows));

  fake::state().stdout_bytes.clear();
  show({COLUMN_HIGHLIGHTED_NAME});
  ListBuilder highlighted({COLUMN_HIGHLIGHTED_NAME});
  highlighted.add({{COLUMN_HIGHLIGHTED_NAME, u"\r*\x1b\x9b*\x07y"}});
  write_rows(options, out, highlighted.open(), 0, 1);
  EXPECT_EQ(stdout_bytes(), fake::utf8(u"\r\x1b\x9b\x07y\r\n"));

  fake::state().stdout_bytes.clear();
  deliver_v1(list_v1(u"C:\\\x1b]2;T\x07", RAW));
  EXPECT_EQ(stdout_bytes(), fake::utf8(u"C:\\\x1b]2;T\x07\\" + RAW + u"\r\n"));
}

// One path in each format: its header, and the value's line around it.
struct FormatLines {
  OutputFormat format;
  std::u16string header, before, after;
};

const FormatLines FORMAT_LINES[] = {
    {OUTPUT_CSV, u"Filename\r\n", u"\"", u"\"\r\n"},
    {OUTPUT_VFL, u"Filename,Size,Date Modified,Date Created,Attributes\r\n", u"\"", u"\",,,,0\r\n"},
    {OUTPUT_TXT, u"", u"", u"\r\n"},
    {OUTPUT_M3U, u"", u"", u"\r\n"},
    {OUTPUT_M3U8, u"", u"", u"\r\n"},
};

void set_up_format(Options& options, Output& out, OutputFormat format) {
  options.output_format = format;
  options.columns.ids[0] = COLUMN_FILENAME;
  options.columns.count = 1;
  export_start(out.exporter, format_info(format).file_code_page);
  export_format_setup(options, out);
}

enum class Target { CONSOLE, REDIRECTED, FILE };

// Without a file the formats go to standard output: on a console their
// values show controls as '?'; redirected and into a file every unit stays.
TEST_F(ConsoleValues, FormatsShowControlsOnTheConsoleAlone) {
  const std::u16string path = u"C:\\" + RAW;
  for (const FormatLines& lines : FORMAT_LINES) {
    SCOPED_TRACE(lines.format);
    const std::u16string shown = lines.header + lines.before + u"C:\\" + SHOWN + lines.after;
    const std::u16string kept = lines.header + lines.before + path + lines.after;
    ListBuilder list({COLUMN_FILENAME});
    list.add({{COLUMN_FILENAME, path}});
    for (Target target : {Target::CONSOLE, Target::REDIRECTED, Target::FILE}) {
      fake::reset();
      out = Output{};
      switch (target) {
        case Target::CONSOLE:
          on_console();
          break;
        case Target::REDIRECTED:
          redirected();
          break;
        case Target::FILE:
          export_open(out.exporter, u"C:\\out\\file");
          break;
      }
      set_up_format(options, out, lines.format);
      write_rows(options, out, list.open(), 0, 1);
      export_close(out.exporter);
      switch (target) {
        case Target::CONSOLE:
          EXPECT_EQ(console_text(), shown);
          break;
        case Target::REDIRECTED:
          EXPECT_EQ(stdout_bytes(), fake::utf8(kept));
          break;
        case Target::FILE:
          EXPECT_EQ(fake::state().files["C:\\out\\file"].bytes,
                    encoded(format_info(lines.format).file_code_page, kept));
          break;
      }
    }
  }
}

// JSON is data wherever it goes: the console gets what a pipe gets.
TEST_F(ConsoleValues, JsonOnTheConsoleIsAsRedirected) {
  ListBuilder list({COLUMN_NAME});
  list.add({{COLUMN_NAME, RAW}});
  show({COLUMN_NAME});
  redirected();
  set_up_format(options, out, OUTPUT_JSON);
  show({COLUMN_NAME});
  write_rows(options, out, list.open(), 0, 1);
  const std::string piped = stdout_bytes();
  EXPECT_NE(piped.find("\\u001b[31mR\\u0007\\r\xC2\x9B"), std::string::npos) << piped;

  fake::reset();
  out = Output{};
  on_console();
  set_up_format(options, out, OUTPUT_JSON);
  show({COLUMN_NAME});
  write_rows(options, out, list.open(), 0, 1);
  EXPECT_EQ(fake::utf8(console_text()), piped);
}

}  // namespace
}  // namespace qz
