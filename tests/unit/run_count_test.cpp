// -get-run-count, -set-run-count and -inc-run-count: recognition, the
// payloads byte for byte, the missing parameters, and the send.
#include "service/run_count.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/run_count_command.h"
#include "exit_code.h"
#include "fake_os.h"
#include "model/options.h"
#include "service/service_window.h"
#include "sinks/console_text.h"
#include "wire/run_count_message.h"

namespace qz {
namespace {

using Payload = std::vector<unsigned char>;

// The messages' dwData codes as the service reads them, by value: a test
// against the product's own names would follow a wrong value.
constexpr std::uint32_t GET_CODE = 20, SET_CODE = 22, INC_CODE = 24;

// Writes each unit with its low byte first, then a zero unit, which is how names stand in the
// payloads. "x" becomes 78 00 00 00 in hex, and an empty name is just the two zero bytes.
Payload utf16_with_terminator(const std::u16string& text) {
  Payload bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// Takes a command through its two steps: read() turns arguments into message, and
// send_run_count_message passes that message to a fake service window. Tests then compare the
// payload, the messages the fake recorded, the exit code or the text from output().
class RunCount : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    probe_console(console);
  }

  // The arguments after the program's name; the first is the current token.
  bool read(const std::u16string& arguments) {
    // The arguments are kept in a member because line.pos points into them and is still used after
    // read() returns.
    text = arguments;
    line.pos = text.c_str();
    // The command is recognised from the current token, so the first token has to be loaded before
    // read_run_count_command looks at it.
    read_token(line);
    return read_run_count_command(line, message);
  }

  // Adds a window that gives the same answer to whatever it is sent. The default class name
  // belongs to the service without an instance name.
  os::WindowHandle add_service(std::intptr_t answer,
                               const std::u16string& class_name = u"VELMORA_TASKBAR_NOTIFICATION") {
    return fake::add_window(class_name, [answer](std::uint32_t, std::uintptr_t, std::intptr_t,
                                                 const os::CopyData*) { return answer; });
  }

  std::string output() {
    // Text may still be held in the console state, so it is flushed before the captured bytes are
    // compared.
    flush_output(console);
    return fake::state().stdout_bytes;
  }

  Options options;
  ServiceLink link;
  ConsoleState console;
  std::u16string text;
  CommandLine line;
  RunCountMessage message;
};

TEST_F(RunCount, SetFormCarriesTheCountBeforeTheName) {
  ASSERT_TRUE(read(u"-set-run-count D:\\notes.txt 0x10"));
  EXPECT_EQ(message.code, SET_CODE);
  // The count takes four bytes, lowest first, with no padding before the name. The whole payload
  // is 4 + 24 + 2 = 30 bytes.
  const Payload expected = {
      0x10, 0x00, 0x00, 0x00,                                           // run count 16
      'D',  0,    ':',  0,    '\\', 0, 'n', 0, 'o', 0, 't', 0, 'e', 0,  // file name ...
      's',  0,    '.',  0,    't',  0, 'x', 0, 't', 0,                  // ... 12 units
      0,    0,                                                          // terminator
  };
  EXPECT_EQ(message.payload, expected);
}

TEST_F(RunCount, FormsSpellingsAndParameters) {
  // A switch may start with one hyphen, two or a slash, and the hyphens inside its name may be
  // left out. Whatever follows the last parameter, such as -case or more, is neither rejected nor
  // sent. 0xFFFFFFFF is the largest count accepted.
  struct Case {
    std::u16string arguments;
    std::uint32_t code;
    Payload payload;
  } cases[] = {
      {u"-get-run-count x", GET_CODE, utf16_with_terminator(u"x")},
      {u"--get-run-count x", GET_CODE, utf16_with_terminator(u"x")},
      {u"/get-run-count x", GET_CODE, utf16_with_terminator(u"x")},
      {u"/getruncount x", GET_CODE, utf16_with_terminator(u"x")},
      {u"-inc-run-count \"C:\\a b.txt\" -case", INC_CODE, utf16_with_terminator(u"C:\\a b.txt")},
      {u"-get-run-count \"\"", GET_CODE, utf16_with_terminator(u"")},
      // Blanks alone still make one, empty, parameter.
      {u"-inc-run-count   ", INC_CODE, utf16_with_terminator(u"")},
      {u"-set-run-count rel\\x 0xFFFFFFFF more", SET_CODE,
       [] {
         Payload p = {0xFF, 0xFF, 0xFF, 0xFF};
         const Payload name = utf16_with_terminator(u"rel\\x");
         p.insert(p.end(), name.begin(), name.end());
         return p;
       }()},
  };
  for (const Case& c : cases) {
    // The message is emptied first, so a payload left by the case before cannot make this one
    // pass.
    message = {};
    ASSERT_TRUE(read(c.arguments)) << fake::utf8(c.arguments);
    EXPECT_EQ(message.code, c.code) << fake::utf8(c.arguments);
    EXPECT_EQ(message.payload, c.payload) << fake::utf8(c.arguments);
  }
}

TEST_F(RunCount, OtherTokensAreLeftForTheSwitchLoop) {
  // A command is recognised only as the current token, with its prefix and its whole name: a later
  // position, a missing hyphen or an extra letter is enough to refuse it.
  for (const std::u16string arguments :
       {u"-case -get-run-count x", u"get-run-count x", u"-get-run-counts x", u"abc"}) {
    EXPECT_FALSE(read(arguments)) << fake::utf8(arguments);
    EXPECT_TRUE(message.payload.empty());
  }
  read(u"-case x");
  // The refused token must still be current, or the switch loop that runs next would miss -case.
  EXPECT_EQ(line.current_token, u"-case");
}

TEST_F(RunCount, LongNameIsSentWhole) {
  // 300 units exceed the 260 of the classic Windows path limit, so a buffer of that size would cut
  // the name.
  const std::u16string name(300, u'n');
  for (const char16_t* form : {u"-get-run-count ", u"-inc-run-count ", u"-set-run-count "}) {
    const std::u16string command = form;
    // The 7 is the count that the set form requires; the other two forms leave it unread.
    read(command + name + u" 7");
    // Only the set form puts four bytes of count before the name, so they are skipped to compare
    // the name alone.
    const std::size_t at = message.code == SET_CODE ? 4 : 0;
    EXPECT_EQ(Payload(message.payload.begin() + at, message.payload.end()),
              utf16_with_terminator(name));
  }
}

TEST_F(RunCount, MissingParameterIsErrorFour) {
  for (const std::u16string arguments :
       {u"-get-run-count", u"-inc-run-count", u"-set-run-count", u"-set-run-count D:\\x"}) {
    // The last case has a name but no count, which fails in the same way as having no parameter at
    // all.
    EXPECT_EQ(exit_code_of([&] { read(arguments); }), 4u) << fake::utf8(arguments);
  }
  EXPECT_TRUE(fake::state().sent.empty());
}

// The count is a number or the command fails: it is never some other count.
TEST_F(RunCount, ACountThatIsNoNumberIsErrorFour) {
  // 4294967296 is one more than 32 bits can hold, and 4294967297 would turn into 1 if it were
  // allowed to wrap. A number followed by other characters, an empty text and a switch standing in
  // the count's place are refused as well.
  for (const char16_t* count : {u"abc", u"-5", u"1e3", u"\"\"", u"4294967296", u"4294967297",
                                u"0x100000000", u"7x", u"-case"}) {
    const std::u16string arguments = std::u16string(u"-set-run-count D:\\x ") + count;
    EXPECT_EQ(exit_code_of([&] { read(arguments); }), 4u) << fake::utf8(arguments);
  }
  EXPECT_TRUE(fake::state().sent.empty());
}

TEST_F(RunCount, NoServiceIsErrorEightWithoutWaiting) {
  // A timeout is set on purpose: the commands ignore it and fail at once, as the empty list of
  // sleeps shows.
  options.timeout = 5000;
  read(u"-inc-run-count x");
  EXPECT_EQ(exit_code_of([&] { send_run_count_message(options, link, console, message); }), 8u);
  EXPECT_TRUE(fake::state().sleeps.empty());
  EXPECT_TRUE(fake::state().sent.empty());
}

TEST_F(RunCount, GetFormWritesTheAnswerWithoutALineBreak) {
  struct Case {
    std::intptr_t answer;
    std::string expected;
  } cases[] = {{0, "0"}, {4294967295, "4294967295"}, {-1, "4294967295"}, {42, "42"}};
  for (const Case& c : cases) {
    // Starts the fake afresh for each case, so that the output and the single message checked
    // below belong to this one alone.
    SetUp();
    const os::WindowHandle service = add_service(c.answer);
    read(u"-get-run-count D:\\x");
    send_run_count_message(options, link, console, message);
    EXPECT_EQ(output(), c.expected);
    ASSERT_EQ(fake::state().sent.size(), 1u);
    const fake::SentMessage& sent = fake::state().sent[0];
    EXPECT_EQ(sent.to, service);
    EXPECT_EQ(sent.message, os::WM_COPYDATA_CODE);
    EXPECT_EQ(sent.wparam, 0u);
    EXPECT_EQ(sent.code, GET_CODE);
    EXPECT_EQ(sent.payload, utf16_with_terminator(u"D:\\x"));
  }
}

TEST_F(RunCount, SetAndIncrementWriteNothing) {
  // The service answers 5, a number that would show up in the output if either form wrote its
  // answer.
  add_service(5);
  for (const char16_t* arguments : {u"-set-run-count x 3", u"-inc-run-count x"}) {
    read(arguments);
    send_run_count_message(options, link, console, message);
  }
  EXPECT_EQ(output(), "");
  ASSERT_EQ(fake::state().sent.size(), 2u);
  EXPECT_EQ(fake::state().sent[0].code, SET_CODE);
  // Four bytes of count, two for "x" and two for the terminator.
  EXPECT_EQ(fake::state().sent[0].payload.size(), 8u);
  EXPECT_EQ(fake::state().sent[1].code, INC_CODE);
}

// A service that ends while it handles the message answers nothing: the
// send returns 0, which is neither a count of 0 nor a change made. A
// service still there that answers 0 has answered.
TEST_F(RunCount, AServiceGoneDuringTheSendIsErrorElevenForEveryForm) {
  struct Case {
    const char16_t* arguments;
    bool service_ends;
    std::optional<std::uint32_t> code;  // none: the run goes on to its clean-up
    std::string expected;
  } cases[] = {
      {u"-get-run-count D:\\x", true, 11, ""},
      {u"-inc-run-count D:\\x", true, 11, ""},
      {u"-set-run-count D:\\x 3", true, 11, ""},
      {u"-get-run-count D:\\x", false, std::nullopt, "0"},
      {u"-inc-run-count D:\\x", false, std::nullopt, ""},
      {u"-set-run-count D:\\x 0", false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    os::WindowHandle service = 0;
    const bool ends = c.service_ends;
    // The handler takes the handle by reference because it is known only once add_window has
    // returned. The handler runs later, during the send, when the variable has been filled.
    service = fake::add_window(u"VELMORA_TASKBAR_NOTIFICATION",
                               [&service, ends](std::uint32_t, std::uintptr_t, std::intptr_t,
                                                const os::CopyData*) -> std::intptr_t {
                                 if (ends) fake::remove_window(service);
                                 return 0;
                               });
    read(c.arguments);
    EXPECT_EQ(exit_code_of([&] { send_run_count_message(options, link, console, message); }),
              c.code)
        << fake::utf8(c.arguments) << " ends: " << c.service_ends;
    EXPECT_EQ(output(), c.expected) << fake::utf8(c.arguments);
    // The message goes out once, whether the service stays or not; a lost service does not lead to
    // a second try.
    EXPECT_EQ(fake::state().sent.size(), 1u);
  }
}

TEST_F(RunCount, InstanceNameChoosesTheService) {
  // Both services are present and answer differently, so the 9 proves that the name in brackets
  // picked the window.
  add_service(1);
  const os::WindowHandle work = add_service(9, u"VELMORA_TASKBAR_NOTIFICATION_(work)");
  std::u16string instance = u"work";
  // Only the four letters are copied, without a terminator, so the name ends where the array
  // already holds zeros.
  std::copy(instance.begin(), instance.end(), options.instance);
  read(u"-get-run-count x");
  send_run_count_message(options, link, console, message);
  EXPECT_EQ(output(), "9");
  EXPECT_EQ(link.service_window, work);
}

}  // namespace
}  // namespace qz
