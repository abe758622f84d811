/*
 * Checks how console output is probed, coloured, converted and buffered, against a fake console or
 * a fake redirected output. Each test first shapes the fake, then probes, and only then writes,
 * because the probe decides which of the two paths the writes take. On a console the tests compare
 * the recorded writes with their attributes; on redirected output they compare bytes, which may
 * stay held in the buffer until a flush. Tests that loop over cases reset the fake and the
 * ConsoleState themselves, since the fixture does so only once per test.
 */
#include "sinks/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_code.h"
#include "fake_os.h"
#include "model/options.h"
#include "sinks/highlight.h"

namespace fake {

// Lies in the namespace of ConsoleWrite, where argument-dependent lookup finds it when EXPECT_EQ
// compares vectors of writes; the same holds for PrintTo below.
bool operator==(const ConsoleWrite& a, const ConsoleWrite& b) {
  return a.text == b.text && a.attribute == b.attribute;
}
void PrintTo(const ConsoleWrite& write, std::ostream* out) {
  *out << '"' << utf8(write.text) << "\" @" << write.attribute;
}

}  // namespace fake

namespace {

class ConsoleTextTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  // Probes after the test has shaped the fake's standard output.
  void probe() { qz::probe_console(console); }

  std::string flushed() {
    qz::flush_output(console);
    // Gives all bytes written since the last reset, not only those this flush let go.
    return fake::state().stdout_bytes;
  }

  qz::ConsoleState console;
  // OddMarkerLeavesTheHighlightInForce expects this default to be 10.
  std::uint32_t highlight_color = qz::Options().highlight_color;  // the option's default
};

using fake::ConsoleWrite;

TEST_F(ConsoleTextTest, ProbeReadsTheVisibleWindow) {
  fake::make_console(100, 30, 300, 120);
  // The window's edges are inclusive: columns 4 to 103 make a width of 100. A left edge other than
  // 0 shows that the width is not simply taken from the right edge.
  fake::state().screen.left = 4;
  fake::state().screen.right = 103;
  fake::set_console_attribute(0x1F);
  probe();
  EXPECT_TRUE(console.output_is_console);
  EXPECT_EQ(console.output_handle, fake::STDOUT_HANDLE);
  EXPECT_EQ(console.console_width, 100);
  EXPECT_EQ(console.window_rows, 30);
  EXPECT_EQ(console.buffer_rows, 300);
  EXPECT_EQ(console.window_left, 4);
  EXPECT_EQ(console.cursor_row, 120);
  EXPECT_EQ(console.current_attribute, 0x1Fu);
  EXPECT_EQ(console.default_attribute, 0x1Fu);
}

TEST_F(ConsoleTextTest, EmptyWindowFallsBackToTheBufferSize) {
  fake::make_console(100, 30, 300);
  // With the bottom one row above the top, the window has 0 rows, and the buffer's 300 must be
  // used in their place.
  fake::state().screen.bottom = fake::state().screen.top - 1;
  probe();
  EXPECT_EQ(console.console_width, 100);
  EXPECT_EQ(console.window_rows, 300);
}

TEST_F(ConsoleTextTest, RedirectedOrFailingProbeKeepsTheDefaults) {
  for (bool console_without_info : {false, true}) {
    fake::reset();
    if (console_without_info) {
      // The size and cursor row differ from the defaults expected below, so a value taken over
      // from the console would show. A console whose screen information cannot be read counts as
      // redirected output.
      fake::make_console(100, 30, 300, 5);
      fake::state().screen_info_fails = true;
    }
    console = qz::ConsoleState{};
    probe();
    EXPECT_FALSE(console.output_is_console);
    EXPECT_EQ(console.console_width, 80);
    EXPECT_EQ(console.window_rows, 25);
    EXPECT_EQ(console.buffer_rows, 25);
    EXPECT_EQ(console.cursor_row, 0);
    EXPECT_EQ(console.default_attribute, 7u);
  }
}

TEST_F(ConsoleTextTest, HighlightSegmentsOnTheConsole) {
  fake::make_console(80, 25, 50);
  probe();
  highlight_color = 10;
  // The first star switches to the highlight and the second back to the attribute in the last
  // argument; neither is printed.
  qz::write_highlighted(console, u"re*port*.txt", highlight_color, console.default_attribute);
  const std::vector<ConsoleWrite> plain = {{u"re", 7}, {u"port", 10}, {u".txt", 7}};
  EXPECT_EQ(fake::state().console_writes, plain);

  // The fake keeps adding to this list, so the first round's writes have to go before the second
  // is compared.
  fake::state().console_writes.clear();
  // The text ahead of the first marker is written in the attribute already in force; the argument
  // of write_highlighted only says what to return to.
  qz::set_attribute(console, 0x1E);
  qz::write_highlighted(console, u"re*port*.txt", highlight_color, 0x1E);
  const std::vector<ConsoleWrite> coloured = {{u"re", 0x1E}, {u"port", 10}, {u".txt", 0x1E}};
  EXPECT_EQ(fake::state().console_writes, coloured);
  // Twelve characters less the two markers.
  EXPECT_EQ(qz::display_length(u"re*port*.txt"), 10u);
}

TEST_F(ConsoleTextTest, DoubledStarIsOneLiteralStar) {
  fake::make_console(80, 25, 50);
  probe();
  qz::write_highlighted(console, u"a**b", highlight_color, console.default_attribute);
  // The pieces are joined before comparing, so the test does not fix how the text is split into
  // writes.
  std::u16string written;
  for (const ConsoleWrite& write : fake::state().console_writes) {
    EXPECT_EQ(write.attribute, 7);
    written += write.text;
  }
  EXPECT_EQ(written, u"a*b");
  // Switching the highlight on and straight off again would leave the text and its colours right,
  // but would show here.
  EXPECT_TRUE(fake::state().attribute_calls.empty());
  EXPECT_EQ(qz::display_length(u"a**b"), 3u);
}

TEST_F(ConsoleTextTest, DisplayLengths) {
  // Stars pair up from the left, each pair counting as one character, and a single star counts as
  // none: three stars are a pair and a marker, so 1, and x****y is x, two stars and y, so 4.
  const struct {
    const char16_t* text;
    std::uint32_t length;
  } cases[] = {{u"", 0}, {u"*", 0}, {u"**", 1}, {u"***", 1}, {u"*a*", 1}, {u"x****y", 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(qz::display_length(c.text), c.length) << fake::utf8(c.text);
  }
}

TEST_F(ConsoleTextTest, OddMarkerLeavesTheHighlightInForce) {
  fake::make_console(80, 25, 50);
  probe();
  qz::write_highlighted(console, u"x*y", highlight_color, console.default_attribute);
  qz::write_text(console, u"z");
  // With no second star nothing restores attribute 7, so even the z of a later, separate
  // write_text comes out in 10.
  const std::vector<ConsoleWrite> expected = {{u"x", 7}, {u"y", 10}, {u"z", 10}};
  EXPECT_EQ(fake::state().console_writes, expected);
  EXPECT_EQ(console.current_attribute, 10u);
}

TEST_F(ConsoleTextTest, FillOnTheConsoleGoesOutAsBytes) {
  fake::make_console(80, 25, 50);
  probe();
  qz::write_fill(console, 3, '0');
  EXPECT_TRUE(fake::state().console_writes.empty());
  EXPECT_EQ(fake::state().console_byte_writes, std::vector<std::string>{"000"});
  // The byte write must also reach the screen: three zeros, then a cell still blank.
  EXPECT_EQ(fake::screen_row(0).substr(0, 4), u"000 ");
}

TEST_F(ConsoleTextTest, RedirectedOutputDropsMarkersAndColours) {
  probe();
  qz::write_highlighted(console, u"re*port*.txt", highlight_color, console.default_attribute);
  qz::write_fill(console, 2, ' ');
  // Zero must still give one digit, and 4294967295 below is the largest 32-bit value. The two
  // spaces before the 0 come from the fill.
  qz::write_unsigned(console, 0);
  qz::write_text(console, u" ");
  qz::write_unsigned(console, 4294967295u);
  EXPECT_EQ(flushed(), "report.txt  0 4294967295");
  EXPECT_TRUE(fake::state().attribute_calls.empty());
}

TEST_F(ConsoleTextTest, ConvertsToTheConsoleInputCodePage) {
  const struct {
    std::uint32_t code_page;
    const char* expected;
  } cases[] = {
      {0, "caf\xE9 \x80!"},
      {1252, "caf\xE9 \x80!"},
      {65001, "caf\xC3\xA9 \xE2\x82\xAC!"},
      // A code page the system cannot convert to gives nothing, ASCII or not.
      {20127, ""},
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::state().console_input_cp = c.code_page;
    // A fresh state, so that nothing probed or held in the round before carries over into this
    // code page.
    console = qz::ConsoleState{};
    probe();
    // Three separate writes, so the expected bytes also show that texts converted one by one join
    // without a gap or a loss.
    qz::write_text(console, u"caf\u00E9 ");
    qz::write_text(console, u"\u20AC");
    qz::write_text(console, u"!");
    EXPECT_EQ(flushed(), c.expected) << c.code_page;
  }
}

// A letter with a macron, a fullwidth backslash and a ligature, alone and
// in a text long enough to take the other conversion path.
TEST_F(ConsoleTextTest, RedirectedOutputHasNoLookAlikes) {
  // Code page 1252 has none of the three characters. Each must become a single question mark and
  // not a similar A, backslash or fi; a backslash put in for the fullwidth one would read as
  // another path separator.
  const std::u16string name = u"D:\\\u0100\\a\uFF3Cz\uFB01.mp3";
  const std::u16string long_name = name + std::u16string(20000, u'x');
  const struct {
    std::uint32_t code_page;
    std::string expected;
  } cases[] = {
      {0, "D:\\?\\a?z?.mp3"},
      {1252, "D:\\?\\a?z?.mp3"},
      {65001, "D:\\\xC4\x80\\a\xEF\xBC\xBCz\xEF\xAC\x81.mp3"},
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::state().console_input_cp = c.code_page;
    console = qz::ConsoleState{};
    probe();
    qz::write_text(console, name);
    qz::write_text(console, long_name);
    // The short name and the start of the long one must convert alike, hence the same expected
    // bytes twice.
    EXPECT_EQ(flushed(), c.expected + c.expected + std::string(20000, 'x')) << c.code_page;
  }
}

// The bytes of one conversion and one write per text, unbuffered.
std::string literal_bytes(std::uint32_t code_page, const std::vector<std::u16string>& texts) {
  std::string out;
  for (const std::u16string& text : texts) {
    const int units = static_cast<int>(text.size());
    // Called without a buffer, the conversion only returns the size it needs; the second call then
    // fills exactly that many bytes. An empty text has nothing to convert and is skipped.
    const int size = os::wide_to_multibyte(code_page, text.data(), units, nullptr, 0);
    if (size <= 0) continue;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    os::wide_to_multibyte(code_page, text.data(), units, bytes.data(), size);
    out += bytes;
  }
  return out;
}

TEST_F(ConsoleTextTest, BufferedBytesEqualTheLiteralWay) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < 20000; ++i) {
    // Lengths that vary with i keep the texts from lining up with the block size, so block edges
    // fall at differing places within them. Empty texts and a surrogate pair are mixed in.
    texts.push_back(u"name " + std::u16string(i % 7, u'x'));
    texts.push_back(i % 3 ? u"\u00E9\u00FC" : u"");
    texts.push_back(u"\xD83D\xDE00\r\n");
  }
  for (std::uint32_t code_page : {0u, 65001u}) {
    fake::reset();
    fake::state().console_input_cp = code_page;
    console = qz::ConsoleState{};
    probe();
    for (const std::u16string& text : texts) qz::write_text(console, text);
    const std::string expected = literal_bytes(code_page, texts);
    // Makes sure the output spans more than three blocks; a shorter one would hardly test the
    // joins between them.
    ASSERT_GT(expected.size(), 3u * 65536);
    EXPECT_EQ(flushed(), expected) << code_page;
  }
}

TEST_F(ConsoleTextTest, RedirectedOutputLeavesInBlocksAndOnFlush) {
  probe();
  qz::write_text(console, u"small");
  EXPECT_EQ(fake::state().stdout_write_calls, 0u);
  qz::write_fill(console, 70000, ' ');
  // 5 + 70000 bytes fill one block of 65536 and leave 4469 held. The flush writes those as the
  // second call, and a flush with nothing held adds none.
  EXPECT_EQ(fake::state().stdout_write_calls, 1u);
  EXPECT_EQ(fake::state().stdout_bytes.size(), 65536u);
  EXPECT_EQ(flushed().size(), 70005u);
  EXPECT_EQ(fake::state().stdout_write_calls, 2u);
  qz::flush_output(console);
  EXPECT_EQ(fake::state().stdout_write_calls, 2u);
}

// A text converted to more than a block, the first of the run: its bytes
// still leave a whole block at a time.
TEST_F(ConsoleTextTest, LongConvertedTextLeavesInWholeBlocks) {
  fake::state().console_input_cp = 65001;
  probe();
  // Each character takes two bytes in UTF-8, so 140000 bytes make two blocks, 131072 in all, and
  // the remaining 8928 wait for the flush.
  qz::write_text(console, std::u16string(70000, u'\u00E9'));
  EXPECT_EQ(fake::state().stdout_write_calls, 2u);
  EXPECT_EQ(fake::state().stdout_bytes.size(), 2u * 65536);
  EXPECT_EQ(flushed().size(), 140000u);
  EXPECT_EQ(fake::state().stdout_write_calls, 3u);
}

// A write that fails on a full disk ends the run with error 10; one to a
// pipe whose reader has gone ends nothing. Either way (and had the run gone
// on, as under another fatal error's own output) nothing more is written.
TEST_F(ConsoleTextTest, ClosedReaderStopsAllFurtherOutput) {
  for (bool reader_gone : {false, true})
    for (std::size_t capacity : {std::size_t{0}, std::size_t{3}, std::size_t{70000}}) {
      fake::reset();
      // The loop below offers 200000 bytes. Capacities 0 and 3 cut the first block short, while
      // 70000 lets it through and fails within the second.
      fake::state().stdout_capacity = capacity;
      fake::state().stdout_reader_gone = reader_gone;
      console = qz::ConsoleState{};
      probe();
      const auto code = exit_code_of([&] {
        for (int i = 0; i < 20000; ++i) qz::write_text(console, u"0123456789");
        qz::flush_output(console);
      });
      // No exit code means the writes and the flush ran to their end although the reader had gone.
      EXPECT_EQ(code, reader_gone ? std::nullopt : std::optional<std::uint32_t>{10u}) << capacity;
      EXPECT_EQ(fake::state().stderr_bytes,
                reader_gone ? "" : "Error 10: Failed to write output file.\r\n");
      // Noted after the failure, so that the calls below can be shown to add no attempt at all,
      // not merely no bytes.
      const std::uint32_t calls = fake::state().stdout_write_calls;
      EXPECT_TRUE(console.redirected.closed) << capacity;
      EXPECT_TRUE(console.redirected.empty());
      qz::write_text(console, u"more");
      // More than a whole block, so an open sink would write at once without waiting for the
      // flush.
      qz::write_fill(console, 100000, ' ');
      qz::flush_output(console);
      EXPECT_EQ(fake::state().stdout_write_calls, calls) << capacity;
      EXPECT_LE(fake::state().stdout_bytes.size(), capacity);
    }
}

}  // namespace
