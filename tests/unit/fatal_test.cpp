/*
 * Ends the program through fatal_exit inside a fake operating system and compares what is left
 * there: the exit code, the bytes on standard error and the bytes on standard output. exit_code_of
 * runs a callable and hands back the code it ended with, so the test goes on afterwards. The
 * fixture's console joins the steps, as the hooks are installed with it and the tests write to it.
 */
#include "model/fatal.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "app/run.h"
#include "cmdline/help_text.h"
#include "exit_code.h"
#include "fake_os.h"
#include "golden.h"
#include "sinks/console_text.h"

namespace {

class FatalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, so that the console is probed against a fresh fake and not one left
    // over from another test.
    fake::reset();
    qz::probe_console(console);
    qz::install_fatal_hooks(console);
  }
  // The hooks were given this fixture's console, so they come out before that member is destroyed.
  void TearDown() override { qz::remove_fatal_hooks(); }

  qz::ConsoleState console;
};

TEST_F(FatalTest, EachCodeWritesItsMessageAndEndsWithIt) {
  // The numbers are the exit codes users see, held here apart from the enum.
  struct Case {
    int code;
    const char* message;
    bool help;
  };
  const Case cases[] = {
      {1, "Error 1: Failed to register window class.\r\n", false},
      {2, "Error 2: Failed to create window.\r\n", false},
      {3, "Error 3: Out of memory.\r\n", false},
      {4, "Error 4: Expected switch parameter.\r\n", true},
      {5, "Error 5: Failed to create output file.\r\n", false},
      {6, "Error 6: Unknown switch.\r\n", true},
      {7, "Error 7: Unable to send IPC message.\r\n", false},
      {8, "Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n", false},
      {9, "Error 9: Failed to save settings.\r\n", false},
      {10, "Error 10: Failed to write output file.\r\n", false},
      {11, "Error 11: Velmora IPC window closed before replying.\r\n", false},
      {12, "Error 12: Velmora IPC reply did not arrive.\r\n", false},
      {14, "Error 14: Velmora IPC reply was malformed.\r\n", false},
  };
  const std::string help = golden::read("help.txt");
  // An unreadable golden reads as empty text, which would let the rows that expect help pass with
  // none written.
  ASSERT_FALSE(help.empty());
  for (const Case& c : cases) {
    // Every row needs empty outputs again, since whole outputs are compared and the fake is shared
    // by the loop.
    SetUp();
    EXPECT_EQ(exit_code_of([&] { qz::fatal_exit(static_cast<qz::FatalError>(c.code)); }),
              static_cast<std::uint32_t>(c.code));
    EXPECT_EQ(fake::state().stderr_bytes, c.message);
    EXPECT_EQ(fake::state().stdout_bytes, c.help ? help : "") << c.code;
  }
}

TEST_F(FatalTest, HelpFollowingAnErrorGoesToStandardOutputWhole) {
  const std::string help = golden::read("help.txt");
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(exit_code_of([] { qz::fatal_exit(qz::ERROR_UNKNOWN_SWITCH); }), 6u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 6: Unknown switch.\r\n");
  EXPECT_EQ(fake::state().stdout_bytes, help);
}

TEST_F(FatalTest, OutputAlreadyWrittenIsFlushedBeforeTheProcessEnds) {
  qz::write_text(console, u"C:\\found.txt\r\n");
  EXPECT_EQ(exit_code_of([] { qz::fatal_exit(qz::ERROR_SEND_IPC); }), 7u);
  EXPECT_EQ(fake::state().stdout_bytes, "C:\\found.txt\r\n");
}

// Output that cannot be written while an error is reported leaves that
// error's code and message: the failure is no more than a consequence.
TEST_F(FatalTest, OutputFailingWhileAnErrorIsReportedKeepsThatError) {
  qz::write_text(console, u"C:\\found.txt\r\n");
  // Set after the write, so the shortage is met when the exit flushes: the pending line is 14
  // bytes and only 3 fit.
  fake::state().stdout_capacity = 3;
  EXPECT_EQ(exit_code_of([] { qz::fatal_exit(qz::ERROR_SEND_IPC); }), 7u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 7: Unable to send IPC message.\r\n");
  // One entry means the failed flush did not end the process a second time with a code of its own.
  EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{7});
  // The next error is reported as it would be on its own.
  fake::state().stderr_bytes.clear();
  EXPECT_EQ(exit_code_of([] { qz::fatal_exit(qz::ERROR_NO_REPLY); }), 12u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 12: Velmora IPC reply did not arrive.\r\n");
}

TEST_F(FatalTest, PrintHelpAloneWritesTheSameLinesAndReturns) {
  qz::print_help(console);
  qz::flush_output(console);
  EXPECT_EQ(fake::state().stdout_bytes, golden::read("help.txt"));
  EXPECT_TRUE(fake::state().stderr_bytes.empty());
  EXPECT_TRUE(fake::state().exits.empty());
}

TEST_F(FatalTest, AFailedAllocationIsError3) {
  qz::install_out_of_memory_handler();
  // The handler is fetched and called directly, which takes the path of a failed allocation
  // without using up memory.
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(exit_code_of(handler), 3u);
  EXPECT_EQ(fake::state().stderr_bytes, "Error 3: Out of memory.\r\n");
  // The new handler belongs to the whole process and would otherwise stay in place for later
  // tests.
  std::set_new_handler(nullptr);
}

}  // namespace
