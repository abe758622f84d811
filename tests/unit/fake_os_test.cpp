// The test double's own behaviour where it is more than storage: other
// modules' tests rely on it to act as the system would.
#include "fake_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"

namespace {

// Drives the fake os layer directly and checks its answers against fixed values, through os::
// calls and the state behind fake::state(). That state is shared by the whole program, so tests
// start with fake::reset(), from this fixture or by their own call, and then set up what they
// need: a console, queued input, files, a zone rule or a failure flag. Results are read back from
// return values and from the recorded cells, writes, sends and exits. Table-driven suites cover
// conversions, dates and paths, while the thread tests at the end drive real threads against a
// virtual clock.
class FakeOs : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

// ---- console ---------------------------------------------------------------

using FakeConsole = FakeOs;

TEST_F(FakeConsole, TextWithCrLfLandsInCellsAndMovesTheCursor) {
  // The arguments are the buffer width, the window height and the buffer height; a fourth one,
  // where given, is the row the cursor starts on.
  fake::make_console(8, 4, 4);
  os::write_console(fake::STDOUT_HANDLE, u"abc\r\nxy", 7);
  os::set_text_attribute(fake::STDOUT_HANDLE, 0x1E);
  // Z lands in column 2 of row 1, the carriage return goes back to column 0 without erasing, and q
  // then replaces the x. That leaves "qyZ" with the cursor at column 1.
  os::write_console(fake::STDOUT_HANDLE, u"Z\rq", 3);

  EXPECT_EQ(fake::screen_row(0), u"abc     ");
  EXPECT_EQ(fake::screen_row(1), u"qyZ     ");
  EXPECT_EQ(fake::state().screen.cursor_x, 1);
  EXPECT_EQ(fake::state().screen.cursor_y, 1);
  // Cells are stored row by row, so row 1, column 2 of an 8-wide buffer is index 8 + 2. A cell
  // keeps the attribute in force when it was written, which is why y still has 7.
  EXPECT_EQ(fake::state().cells[8 + 2].attribute, 0x1E);  // Z
  EXPECT_EQ(fake::state().cells[8 + 1].attribute, 7);     // y
  ASSERT_EQ(fake::state().console_writes.size(), 2u);
  EXPECT_EQ(fake::state().console_writes[1].text, u"Z\rq");
  EXPECT_EQ(fake::state().console_writes[1].attribute, 0x1E);
}

TEST_F(FakeConsole, WrapsAtTheRowEndAndScrollsOnTheLastBufferRow) {
  fake::make_console(4, 2, 3, 1);
  os::write_console(fake::STDOUT_HANDLE, u"1\r\n2", 4);
  EXPECT_EQ(fake::screen_row(1), u"1   ");
  EXPECT_EQ(fake::screen_row(2), u"2   ");
  // Row 2 is the last one: each line feed from here on scrolls the buffer,
  // and a character in the last column moves the cursor on at once.
  os::write_console(fake::STDOUT_HANDLE, u"\r\nabcdef\r\n", 10);
  // The write scrolls three times: at the first line feed, after d fills the last column, and at
  // the final line feed. The earlier 1 and 2 are pushed out at the top, and the last row is left
  // blank.
  EXPECT_EQ(fake::screen_row(0), u"abcd");
  EXPECT_EQ(fake::screen_row(1), u"ef  ");
  EXPECT_EQ(fake::screen_row(2), u"    ");
  EXPECT_EQ(fake::state().screen.cursor_x, 0);
  EXPECT_EQ(fake::state().screen.cursor_y, 2);
  EXPECT_EQ(fake::state().screen.top, 1);  // the window follows the cursor
  EXPECT_EQ(fake::state().screen.bottom, 2);
}

TEST_F(FakeConsole, FileWritesToTheConsoleShowAsText) {
  fake::make_console(10, 3, 3);
  std::uint32_t written = 0;
  // Bytes written through the file call to a console handle appear on the screen but are logged in
  // console_byte_writes. Neither the redirected output's bytes nor the list of wide console writes
  // may pick them up.
  ASSERT_TRUE(os::write_file(fake::STDOUT_HANDLE, "  ok\r\n", 6, written));
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(fake::screen_row(0), u"  ok      ");
  EXPECT_EQ(fake::state().screen.cursor_y, 1);
  EXPECT_TRUE(fake::state().stdout_bytes.empty());
  ASSERT_EQ(fake::state().console_byte_writes.size(), 1u);
  EXPECT_TRUE(fake::state().console_writes.empty());
}

TEST_F(FakeConsole, CellRowsAreClippedToTheBuffer) {
  fake::make_console(4, 2, 2);
  const os::Cell row[3] = {{u'a', 1}, {u'b', 2}, {u'c', 3}};
  // Three cells starting at column 2 of a 4-wide row: a and b fit, c is dropped and does not wrap
  // to the next row. Index 7 below is row 1, column 3, the cell holding b.
  os::write_cell_row(fake::STDOUT_HANDLE, row, 3, 2, 1);
  // Row 5 lies outside the 2-row buffer, so no cell changes, yet the call still counts in
  // cell_row_writes.
  os::write_cell_row(fake::STDOUT_HANDLE, row, 3, 0, 5);
  EXPECT_EQ(fake::screen_row(1), u"  ab");
  EXPECT_EQ(fake::state().cells[7].attribute, 2);
  EXPECT_EQ(fake::state().cell_row_writes, 2u);
}

TEST_F(FakeConsole, RedirectedOutputIsNoConsole) {
  os::ScreenInfo info;
  // After a reset, standard output counts as redirected until make_console is called, so the mode
  // and screen queries fail and a console write leaves no record.
  EXPECT_FALSE(os::console_mode(os::std_output()));
  EXPECT_FALSE(os::screen_info(os::std_output(), info));
  os::write_console(fake::STDOUT_HANDLE, u"x", 1);
  EXPECT_TRUE(fake::state().console_writes.empty());

  fake::make_console(80, 25, 300);
  EXPECT_TRUE(os::screen_info(os::std_output(), info));
  EXPECT_EQ(info.size_y, 300);
  // The window's bottom row is inclusive, hence the + 1 to get its height of 25.
  EXPECT_EQ(info.bottom - info.top + 1, 25);
  fake::state().screen_info_fails = true;
  EXPECT_FALSE(os::screen_info(os::std_output(), info));
}

TEST_F(FakeConsole, PeekingAnEmptyInputBlocksAfterTheAllowedIdlePolls) {
  fake::state().input = {fake::key_down(40), fake::key_up(40)};
  fake::state().idle_polls_allowed = 3;
  os::InputRecord record;
  for (int round = 0; round < 2; ++round) {
    // Peeking leaves the record in the queue and reading removes it, so each round sees one
    // record: the key going down first, then up.
    ASSERT_TRUE(os::peek_input(os::std_input(), record));
    os::read_input(os::std_input(), record);
    EXPECT_EQ(record.virtual_key, 40);
    EXPECT_EQ(record.key_down, round == 0);
  }
  // The three allowed polls of an empty queue return false. The fourth throws, so a loop that
  // would poll for ever ends its test instead of hanging it.
  for (int poll = 0; poll < 3; ++poll) EXPECT_FALSE(os::peek_input(os::std_input(), record));
  EXPECT_THROW(os::peek_input(os::std_input(), record), fake::WouldBlock);
}

// ---- code pages ------------------------------------------------------------

struct Conversion {
  const char* what;
  std::uint32_t code_page;
  // Both sides are held as strings with a length, and the test passes those lengths on, so no
  // terminator is counted in either direction.
  std::u16string text;
  std::string bytes;
};

class CodePageRoundTrip : public ::testing::TestWithParam<Conversion> {};

TEST_P(CodePageRoundTrip, BothDirectionsAndSizes) {
  const Conversion& c = GetParam();
  const int units = static_cast<int>(c.text.size());
  const int size = static_cast<int>(c.bytes.size());
  // A null buffer of size 0 asks only for the size needed.
  ASSERT_EQ(os::wide_to_multibyte(c.code_page, c.text.data(), units, nullptr, 0), size);
  std::string bytes(size, '\0');
  ASSERT_EQ(os::wide_to_multibyte(c.code_page, c.text.data(), units, bytes.data(), size), size);
  EXPECT_EQ(bytes, c.bytes);
  // One byte too few must give 0 and not a shortened text. This needs cases of at least two bytes:
  // with one byte the size passed would be 0, which is the size query again.
  EXPECT_EQ(os::wide_to_multibyte(c.code_page, c.text.data(), units, bytes.data(), size - 1), 0);

  // Sizes here are UTF-16 units, not characters: the case beyond the BMP has five bytes and comes
  // back as three units, a surrogate pair and the x.
  ASSERT_EQ(os::multibyte_to_wide(c.code_page, c.bytes.data(), size, nullptr, 0), units);
  std::u16string text(units, u'\0');
  ASSERT_EQ(os::multibyte_to_wide(c.code_page, c.bytes.data(), size, text.data(), units), units);
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    FakeOs, CodePageRoundTrip,
    ::testing::Values(Conversion{"1252 above 0x7F", 1252, u"caf\u00e9 \u20ac\u2122\u0178",
                                 "caf\xe9 \x80\x99\x9f"},
                      Conversion{"code page 0 is the ANSI page", 0, u"A\u00ff\u0160", "A\xff\x8a"},
                      Conversion{"UTF-8 of two and three bytes", 65001, u"caf\u00e9 \u20ac",
                                 "caf\xc3\xa9 \xe2\x82\xac"},
                      Conversion{"UTF-8 beyond the BMP", 65001, u"\U0001F600x",
                                 "\xf0\x9f\x98\x80x"}),
    case_names::ByWhat());

TEST_F(FakeOs, UnmappableAndInvalidTextIsReplaced) {
  constexpr std::uint32_t NO_BEST_FIT = 0x400;  // WC_NO_BEST_FIT_CHARS, the system's value
  char bytes[16] = {};
  // Outside 1252 the default character stands in, one per character, once
  // best fit is off; with it on, some become look-alikes.
  ASSERT_EQ(os::wide_to_multibyte(1252, u"a\u0100\U0001F600", 4, bytes, 16, NO_BEST_FIT), 3);
  // Four units give three bytes, since the surrogate pair is one character and gets a single
  // question mark.
  EXPECT_EQ(std::string(bytes, 3), "a??");
  ASSERT_EQ(os::wide_to_multibyte(1252, u"a\u0100\uFF3C\U0001F600", 5, bytes, 16), 4);
  // With best fit on, U+0100 becomes a plain A and the fullwidth backslash a real one; the pair
  // has no look-alike and still turns into a question mark.
  EXPECT_EQ(std::string(bytes, 4), "aA\\?");
  // UTF-8 takes no such flag.
  EXPECT_EQ(os::wide_to_multibyte(65001, u"a", 1, bytes, 16, NO_BEST_FIT), 0);
  // A lone surrogate becomes U+FFFD in UTF-8.
  ASSERT_EQ(os::wide_to_multibyte(65001, u"\xd800z", 2, bytes, 16), 4);
  // The surrogate takes three bytes as U+FFFD and the z one, which makes the four counted above.
  EXPECT_EQ(std::string(bytes, 4), "\xef\xbf\xbdz");

  char16_t text[16] = {};
  // Each bad byte is one U+FFFD: a stray continuation, an overlong form, a
  // truncated sequence.
  const std::string bad =
      "\x80"
      "a\xc0\xaf"
      "b\xe2\x82";
  // Seven bytes give seven units, because each of the five bad bytes is replaced separately and a
  // and b pass through. The literal above is split before a and b since both are hex digits and
  // would otherwise be read as part of the preceding escape.
  ASSERT_EQ(os::multibyte_to_wide(65001, bad.data(), int(bad.size()), text, 16), 7);
  EXPECT_EQ(std::u16string(text, 7), u"\ufffda\ufffd\ufffdb\ufffd\ufffd");
}

// GetEnvironmentVariableW's counts: the length of a value that fits, the
// room with its terminator for one that does not, 0 for none.
TEST_F(FakeOs, EnvironmentValuesCountAsTheSystemCountsThem) {
  fake::state().environment[u"EMPTY"] = u"";
  fake::state().environment[u"TWO"] = u"ab";
  char16_t value[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(os::environment_value(u"UNSET", value, 3), 0u);
  // An empty value returns 0 just as an unset one does. The difference shows only in the buffer,
  // where the empty value has written its terminator.
  EXPECT_EQ(os::environment_value(u"EMPTY", value, 1), 0u);
  EXPECT_EQ(value[0], u'\0');
  value[0] = u'x';
  // Two characters need room for three units. With room for two the call returns that 3 and leaves
  // the buffer untouched, which the x put back just before makes visible.
  EXPECT_EQ(os::environment_value(u"TWO", value, 2), 3u);
  EXPECT_EQ(value[0], u'x');
  EXPECT_EQ(os::environment_value(u"TWO", value, 3), 2u);
  // All three units are compared, so the terminator is checked as well as the text.
  EXPECT_EQ(std::u16string(value, 3), std::u16string(u"ab\0", 3));
}

TEST_F(FakeOs, TerminatedInputCountsTheTerminator) {
  char bytes[8] = {};
  // A length of -1 means the input runs up to its terminator, which is converted and counted too:
  // two bytes for U+00E9 plus one make 3.
  EXPECT_EQ(os::wide_to_multibyte(65001, u"\u00e9", -1, nullptr, 0), 3);
  EXPECT_EQ(os::wide_to_multibyte(65001, u"\u00e9", -1, bytes, 8), 3);
  // Comparing three bytes takes in the literal's own terminator.
  EXPECT_EQ(std::memcmp(bytes, "\xc3\xa9", 3), 0);
  EXPECT_EQ(os::wide_to_multibyte(65001, u"", 0, nullptr, 0), 0);
  EXPECT_EQ(os::multibyte_to_wide(65001, "ab", -1, nullptr, 0), 3);
  // A code page the double does not convert gives 0, the same result as a failure.
  EXPECT_EQ(os::wide_to_multibyte(932, u"a", 1, nullptr, 0), 0);
}

// ---- messages and windows --------------------------------------------------

struct Received {
  // Codes pile up in order of arrival, while the payload is that of the latest message only.
  std::vector<std::uintptr_t> codes;
  std::string last_payload;
};

bool record_copy(void* context, const os::CopyData& message) {
  auto* received = static_cast<Received*>(context);
  received->codes.push_back(message.code);
  // The payload is taken by its size, as it need not end in a terminator.
  received->last_payload.assign(reinterpret_cast<const char*>(message.data), message.size);
  // Code 99 is this handler's way to decline a message, so that tests can see a refusal reach the
  // sender as 0.
  return message.code != 99;
}

class FakeMessages : public FakeOs {
 protected:
  void SetUp() override {
    // The reset has to come first: the handler, the class and the window set up below belong to
    // the test about to run.
    FakeOs::SetUp();
    // The handler gets a plain pointer to the fixture's member, which lives as long as the test
    // does.
    os::set_copy_data_handler(record_copy, &received);
    // The class must be registered before the window is made, because creating a window of an
    // unknown class returns 0.
    ASSERT_TRUE(os::register_window_class(u"IPCTEST"));
    reply = os::create_window(u"IPCTEST");
    ASSERT_NE(reply, 0u);
  }
  Received received;
  os::WindowHandle reply = 0;
};

TEST_F(FakeMessages, TheLoopDispatchesQueuedCopiesThenEndsOnQuit) {
  fake::post_copy_data(reply, 2, {'h', 'i'});
  os::post_quit();
  ASSERT_TRUE(os::peek_message());
  // A dispatched message returns 1 and has run the handler by then. The quit behind it returns 0,
  // the signal on which a message loop ends.
  EXPECT_EQ(os::get_and_dispatch_message(), 1);
  EXPECT_EQ(received.codes, std::vector<std::uintptr_t>{2});
  EXPECT_EQ(received.last_payload, "hi");
  EXPECT_EQ(os::get_and_dispatch_message(), 0);
  EXPECT_FALSE(os::peek_message());
  // With the queue empty nothing could ever wake this wait, so the double throws instead of
  // blocking the test.
  EXPECT_THROW(os::wait_message(250), fake::WouldBlock);
  EXPECT_EQ(fake::state().quit_posts, 1u);
}

TEST_F(FakeMessages, ASendCallsTheTargetAtOnceAndIsRecorded) {
  std::vector<std::uint32_t> seen;
  const auto service =
      fake::add_window(u"SERVICE",
                       [&](std::uint32_t message, std::uintptr_t wparam, std::intptr_t,
                           const os::CopyData* copy) -> std::intptr_t {
                         seen.push_back(message);
                         // Answers from inside the send, as a service may.
                         if (copy) return fake::deliver_copy_data(reply, 7, {'r'});
                         return static_cast<std::intptr_t>(wparam) + 1;
                       });
  EXPECT_EQ(os::find_window(u"SERVICE"), service);
  // Window classes match on the full name; a prefix finds nothing.
  EXPECT_EQ(os::find_window(u"SERVIC"), 0u);
  EXPECT_EQ(os::send_message(service, os::WM_USER_CODE, 401, 0), 402);
  EXPECT_EQ(os::send_copy_data(service, reply, 3, "abc", 3), 1);
  // Only the reply's code 7 shows up here. The message with code 3 went to the service's own
  // callback, not to record_copy.
  EXPECT_EQ(received.codes, std::vector<std::uintptr_t>{7});
  EXPECT_EQ(fake::deliver_copy_data(reply, 99, {}), 0);  // the handler declined

  // Only the two os:: sends are recorded; copies handed over with deliver_copy_data are not.
  ASSERT_EQ(fake::state().sent.size(), 2u);
  EXPECT_EQ(fake::state().sent[1].message, os::WM_COPYDATA_CODE);
  // For a copy message wparam carries the sender's window, which is where a service finds whom to
  // answer.
  EXPECT_EQ(fake::state().sent[1].wparam, reply);
  EXPECT_EQ(fake::state().sent[1].code, 3u);
  EXPECT_EQ(fake::state().sent[1].payload, (std::vector<unsigned char>{'a', 'b', 'c'}));
  // Sending to a handle that belongs to no window returns 0 and does not throw.
  EXPECT_EQ(os::send_message(0x9999, os::WM_USER_CODE, 0, 0), 0);
}

// A window that does not return takes a bounded send's whole bound, and
// holds an unbounded one for ever.
TEST_F(FakeMessages, AWindowThatDoesNotAnswerTakesTheBound) {
  bool hung = false;
  const auto service = fake::add_window(u"SERVICE", [&](auto...) -> std::intptr_t {
    if (hung) throw fake::NoAnswer{};
    return 5;
  });
  std::intptr_t result = -1;
  EXPECT_TRUE(os::send_message_within(service, os::WM_USER_CODE, 0, 0, 70, result));
  EXPECT_EQ(result, 5);
  // The virtual clock starts at 1000 after a reset, and a send that is answered costs no time.
  EXPECT_EQ(fake::state().ticks, 1000u);
  hung = true;
  EXPECT_FALSE(os::send_message_within(service, os::WM_USER_CODE, 1, 0, 70, result));
  // The unanswered send moves the clock by its whole bound: 1000 + 70.
  EXPECT_EQ(fake::state().ticks, 1070u);
  EXPECT_THROW(os::send_message(service, os::WM_USER_CODE, 2, 0), fake::WouldBlock);
  // Sends that got no answer are recorded too. The wparam values 0, 1 and 2 tell the three apart,
  // and a bound of 0 marks the unbounded one.
  ASSERT_EQ(fake::state().sent.size(), 3u);
  EXPECT_EQ(fake::state().sent[0].bound, 70u);
  EXPECT_EQ(fake::state().sent[1].wparam, 1u);
  EXPECT_EQ(fake::state().sent[2].bound, 0u);
}

TEST_F(FakeMessages, AClassRegistersOnceAndWindowsNeedIt) {
  EXPECT_TRUE(os::window_class_registered(u"IPCTEST"));
  // SetUp has already registered this class, so a second registration is refused.
  EXPECT_FALSE(os::register_window_class(u"IPCTEST"));
  EXPECT_EQ(os::create_window(u"OTHER"), 0u);
  // With the flag set, creation fails even for a registered class, which sets this case apart from
  // the unknown class above.
  fake::state().create_window_fails = true;
  EXPECT_EQ(os::create_window(u"IPCTEST"), 0u);
}

// ---- time --------------------------------------------------------------------

struct KnownDate {
  // Counted in units of 100 nanoseconds from 1 January 1601, UTC.
  std::uint64_t filetime;
  // The initializers below give year, month, day of the week, then day; Sunday is 0, so the 4 in
  // {2024, 2, 4, 29, ...} is a Thursday.
  os::SystemTime expected;
};

class FiletimeToSystemTime : public ::testing::TestWithParam<KnownDate> {};

TEST_P(FiletimeToSystemTime, GivesTheGregorianDate) {
  os::SystemTime t;
  ASSERT_TRUE(os::filetime_to_system_time(GetParam().filetime, t));
  const os::SystemTime& e = GetParam().expected;
  // Comparing the fields as vectors makes a failure print both dates in full.
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second,
                              t.milliseconds}),
            (std::vector<int>{e.year, e.month, e.day_of_week, e.day, e.hour, e.minute, e.second,
                              e.milliseconds}));
}

// The dates sit where calendar code tends to slip. 1900 had no 29 February, so day 109266 after
// the start must be 1 March; 2000 did have one, tested at its last millisecond. The last case is
// the highest value that converts.
INSTANTIATE_TEST_SUITE_P(
    FakeOs, FiletimeToSystemTime,
    ::testing::Values(KnownDate{0, {1601, 1, 1, 1, 0, 0, 0, 0}},
                      KnownDate{116444736000000000, {1970, 1, 4, 1, 0, 0, 0, 0}},
                      KnownDate{133536836967890000, {2024, 2, 4, 29, 12, 34, 56, 789}},
                      KnownDate{125963423999990000, {2000, 2, 2, 29, 23, 59, 59, 999}},
                      KnownDate{94405824000000000, {1900, 3, 4, 1, 0, 0, 0, 0}},
                      KnownDate{0x7FFFFFFFFFFFFFFF, {30828, 9, 4, 14, 2, 48, 5, 477}}),
    [](const auto& info) {
      const os::SystemTime& date = info.param.expected;
      // Test names may hold only letters, digits and underscores and must be unique in the suite,
      // so two cases on the same date would clash.
      return std::to_string(date.year) + "_" + std::to_string(date.month) + "_" +
             std::to_string(date.day);
    });

TEST_F(FakeOs, TimesAtOrAbove2To63DoNotConvert) {
  os::SystemTime t;
  // This is 2 to the 63rd, one above the largest value that converts in the table above.
  EXPECT_FALSE(os::filetime_to_system_time(0x8000000000000000ull, t));
  EXPECT_FALSE(os::filetime_to_system_time(~0ull, t));
}

TEST_F(FakeOs, LocalTimeFollowsTheZoneRuleForThatDate) {
  // Summer time from March on in this made-up zone.
  fake::state().zone_rule = [](std::uint64_t ft) { return ft >= 133536836967890000 ? 120 : 60; };
  // A fixed offset that differs from the rule's 60 and 120 minutes, so that the results show which
  // of the two each conversion uses.
  fake::state().utc_offset_minutes = -300;
  os::SystemTime utc, local;
  ASSERT_TRUE(os::filetime_to_system_time(133536836967890000, utc));  // 2024-02-29 12:34
  // 23:34 UTC is past the rule's switch, so 120 minutes are added: 01:34 on Friday, 1 March. With
  // 60 the hour would be 0, and with -300 the day would still be 29 February.
  utc.hour = 23;
  ASSERT_TRUE(os::system_time_to_local(utc, local));
  EXPECT_EQ((std::vector<int>{local.month, local.day, local.hour, local.day_of_week}),
            (std::vector<int>{3, 1, 1, 5}));

  std::uint64_t shifted = 0;
  ASSERT_TRUE(os::filetime_to_local_filetime(116444736000000000, shifted));
  // The file time conversion uses the fixed offset and not the rule: 300 minutes back, at
  // 600000000 units of 100 nanoseconds a minute.
  EXPECT_EQ(shifted, 116444736000000000 - 300ull * 600000000);

  utc.month = 13;
  EXPECT_FALSE(os::system_time_to_local(utc, local));
}

// ---- paths -------------------------------------------------------------------

struct PathCase {
  const char* what;
  std::u16string name;
  std::u16string full;
};

class FullPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(FullPath, ResolvesAgainstTheCurrentDirectory) {
  // This suite does not derive from FakeOs, so it has to reset the state itself.
  fake::reset();
  fake::state().current_directory = u"D:\\work\\run";
  std::u16string out;
  ASSERT_TRUE(os::full_path(GetParam().name.c_str(), out));
  EXPECT_EQ(out, GetParam().full);
}

// Surplus parent steps stop at the root, and a trailing slash is kept as a backslash. A relative
// name on C: starts at that drive's root because the current directory is on D:, while a lowercase
// d: still matches the current drive.
INSTANTIATE_TEST_SUITE_P(
    FakeOs, FullPath,
    ::testing::Values(PathCase{"a name", u"out.csv", u"D:\\work\\run\\out.csv"},
                      PathCase{"dots", u"..\\x\\.\\y", u"D:\\work\\x\\y"},
                      PathCase{"above the root", u"..\\..\\..\\..", u"D:\\"},
                      PathCase{"a slash", u"sub/", u"D:\\work\\run\\sub\\"},
                      PathCase{"rooted", u"\\top", u"D:\\top"},
                      PathCase{"another drive", u"C:\\a\\..\\b", u"C:\\b"},
                      PathCase{"relative on another drive", u"C:rel", u"C:\\rel"},
                      PathCase{"relative on this drive", u"d:rel", u"D:\\work\\run\\rel"},
                      PathCase{"the folder itself", u".", u"D:\\work\\run"}),
    case_names::ByWhat());

TEST_F(FakeOs, FullPathFailsOnEmptyNames) {
  std::u16string out;
  EXPECT_FALSE(os::full_path(u"", out));
  // The flag makes even a valid name fail.
  fake::state().full_path_fails = true;
  EXPECT_FALSE(os::full_path(u"a", out));
}

TEST_F(FakeOs, RemovingTheLastElementKeepsRoots) {
  // A trailing backslash counts as the last element, so "C:\\a\\" loses only that. A bare name
  // leaves nothing, and a root is returned unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\a\\b", "C:\\a"}, {"C:\\a", "C:\\"}, {"C:\\", "C:\\"}, {"C:\\a\\", "C:\\a"}, {"a", ""},
      {"\\a", "\\"},         {"", ""}};
  for (const auto& [in, expected] : cases) {
    std::u16string wide = fake::utf16(in);
    // The wide form edits its argument in place, while the ANSI form returns a new string; both
    // must agree on every case.
    os::remove_file_spec(wide);
    EXPECT_EQ(fake::utf8(wide), expected) << in;
    EXPECT_EQ(os::remove_file_spec_ansi(in), expected) << in;
  }
  EXPECT_EQ(os::combine_path_ansi("C:\\qz", "qz.ini"), "C:\\qz\\qz.ini");
  EXPECT_EQ(os::combine_path_ansi("C:\\", "qz.ini"), "C:\\qz.ini");
  // 258 characters, a separator and 6 more make 265, beyond the 260 of MAX_PATH, and the result is
  // empty, not cut short.
  EXPECT_EQ(os::combine_path_ansi(std::string(258, 'a'), "qz.ini"), "");
}

// ---- files and profiles ------------------------------------------------------

TEST_F(FakeOs, FileWritesStopAtTheCapacityLikeAFullDisk) {
  // Indexing creates the entry, so the limit is in place before the file is opened, and it
  // outlasts the opening.
  fake::state().files["C:\\out.txt"].capacity = 5;
  fake::state().folders.insert("C:\\dir");
  const os::Handle h = os::create_file_for_write(u"C:\\out.txt", 0);
  ASSERT_NE(h, os::INVALID_HANDLE);
  std::uint32_t written = 0;
  EXPECT_TRUE(os::write_file(h, "abc", 3, written));
  // Three of the five bytes are taken, so two of these four still fit: they are stored and counted
  // although the call fails.
  EXPECT_FALSE(os::write_file(h, "defg", 4, written));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(fake::state().files["C:\\out.txt"].bytes, "abcde");
  os::close_handle(h);
  // A closed handle no longer accepts writes.
  EXPECT_FALSE(os::write_file(h, "x", 1, written));

  EXPECT_EQ(os::create_file_for_write(u"C:\\dir", 0), os::INVALID_HANDLE);
  EXPECT_EQ(os::create_file_for_write(u"", 0), os::INVALID_HANDLE);
  EXPECT_EQ(os::create_file_for_write(u"C:\\a?b", 0), os::INVALID_HANDLE);
}

TEST_F(FakeOs, RedirectedOutputStopsAtItsCapacity) {
  fake::state().stdout_capacity = 4;
  std::uint32_t written = 0;
  EXPECT_TRUE(os::write_file(fake::STDOUT_HANDLE, "ab", 2, written));
  EXPECT_FALSE(os::write_file(fake::STDOUT_HANDLE, "cdef", 4, written));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(fake::state().stdout_bytes, "abcd");
  // The call that failed part way is counted too.
  EXPECT_EQ(fake::state().stdout_write_calls, 2u);
}

TEST_F(FakeOs, ProfilesKeepFirstWriteOrderAndReadAtMostTheirBuffer) {
  const char* ini = "C:\\qz\\qz.ini";
  ASSERT_TRUE(os::profile_write(ini, "QZ", "sort", "1"));
  ASSERT_TRUE(os::profile_write(ini, "QZ", "instance", ""));
  // Rewriting a key changes its value but keeps its place, so sort stays ahead of instance in the
  // text below.
  ASSERT_TRUE(os::profile_write(ini, "QZ", "sort", "3"));
  EXPECT_EQ(fake::ini_text(ini), "[QZ]\r\nsort=3\r\ninstance=\r\n");

  std::string value;
  EXPECT_EQ(os::profile_read(ini, "QZ", "sort", value), 1u);
  EXPECT_EQ(value, "3");
  EXPECT_EQ(os::profile_read(ini, "QZ", "missing", value), 0u);
  // A missing key empties the string, so the value from the read before does not linger.
  EXPECT_EQ(value, "");
  // Put straight into the state, so the read's limit is tested whatever profile_write accepts. One
  // byte of the buffer goes to the terminator, hence the - 1 below.
  fake::state().profiles[ini]["QZ"]["long"] = std::string(os::PROFILE_VALUE_BYTES + 5, 'x');
  EXPECT_EQ(os::profile_read(ini, "QZ", "long", value), os::PROFILE_VALUE_BYTES - 1);
  EXPECT_EQ(value, std::string(os::PROFILE_VALUE_BYTES - 1, 'x'));

  os::delete_file_ansi(ini);
  EXPECT_EQ(os::profile_read(ini, "QZ", "sort", value), 0u);
  // A folder with the file's name blocks the write, and no text appears for it.
  fake::state().folders.insert(ini);
  EXPECT_FALSE(os::profile_write(ini, "QZ", "sort", "1"));
  EXPECT_EQ(fake::ini_text(ini), "");
}

// ---- threads -----------------------------------------------------------------

// A timed wait returns once the virtual clock is moved on; a started
// thread that calls exit_process ends there, and joining it throws the
// exit on the joiner, as the process's end would not let it go on.
TEST(FakeThreads, TimedWaitsFollowTheClockAndAThreadsExitReachesItsJoiner) {
  // There is no fixture here, so the test clears the state itself.
  fake::reset();
  struct Shared {
    os::Monitor monitor;
    bool woke = false;
  } shared;
  const os::Handle thread = os::start_thread(
      [](void* context) {
        auto& s = *static_cast<Shared*>(context);
        os::monitor_enter(s.monitor);
        os::monitor_wait_for(s.monitor, 500);
        // Set while the monitor is held again after the wait, and read by the test only once the
        // thread has ended.
        s.woke = true;
        os::monitor_leave(s.monitor);
        os::exit_process(7);
      },
      &shared);
  // The thread must be inside its wait before the clock moves; otherwise the advance could come
  // before there is a wait for it to end.
  ASSERT_TRUE(fake::await_timed_waits(1));
  EXPECT_EQ(fake::timed_waits(), std::vector<std::uint32_t>{500});
  fake::advance_clock(500);
  ASSERT_TRUE(fake::await_thread_exit());
  ASSERT_TRUE(fake::await_threads_ended());
  std::uint32_t joined_exit = 0;
  try {
    os::join_thread(thread);
  } catch (const fake::ExitCalled& exit) {
    joined_exit = exit.code;
  }
  EXPECT_EQ(joined_exit, 7u);
  EXPECT_TRUE(shared.woke);
  // One entry only: throwing the exit again on the joiner does not record it a second time.
  EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{7});
}

// A monitor is left and waited on only by the thread that entered it, and
// only for that monitor: otherwise the double ends the program, so that a
// test cannot pass on a race the system's lock would let through.
TEST(FakeMonitorDeathTest, LeavingOrWaitingWithoutHoldingEndsTheProgram) {
  // In this style the child process starts the test program afresh instead of only forking it,
  // which is the sound choice where threads are in use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  os::Monitor monitor, other;
  EXPECT_DEATH(os::monitor_wait(monitor), "a thread waited on a monitor it had not entered");
  EXPECT_DEATH(os::monitor_leave(monitor), "a thread left a monitor it had not entered");
  // Holding one monitor gives no right to wait on another.
  EXPECT_DEATH(
      {
        os::monitor_enter(monitor);
        os::monitor_wait(other);
      },
      "waited on a monitor it had not entered");
  // The monitor is held here, but by the thread that started this one; ownership belongs to the
  // thread, not to the process.
  EXPECT_DEATH(
      {
        os::monitor_enter(monitor);
        std::thread([&monitor] { os::monitor_leave(monitor); }).join();
      },
      "left a monitor it had not entered");
  // Entered, it is left cleanly and can be entered again.
  os::monitor_enter(monitor);
  // The death statements ran in child processes, so the monitors they entered there were never
  // held in this one.
  os::monitor_leave(monitor);
  os::monitor_enter(other);
  os::monitor_leave(other);
}

}  // namespace
