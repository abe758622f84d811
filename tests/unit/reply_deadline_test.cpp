// The watchdog of the reply's deadline on the virtual clock: it fires at
// the deadline and not a millisecond before, whatever the tick count does;
// a list being handled holds it, and a list handled has it end the run as
// the run would end; no deadline makes no thread; without a thread the
// run's own waits keep the deadline.
#include "service/reply_deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "exit_code.h"
#include "fake_os.h"
#include "writers/reply.h"

namespace qz {
namespace {

using Waits = std::vector<std::uint32_t>;

const char* const kError12 = "Error 12: Velmora IPC reply did not arrive.\r\n";

// The end of a run whose list was handled, as the run's: its own exit code.
void exit_completed(void* context) { os::exit_process(*static_cast<std::uint32_t*>(context)); }

class Deadline : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  std::atomic<ReplyStage> stage{ReplyStage::WAITING};
  std::uint32_t completed_code = 0;
  const CompletedEnd completed{exit_completed, &completed_code};
  ReplyDeadline deadline;

  // Arms `watch` afresh for 1000 ms, begins a list's handling and moves the
  // clock past the deadline: the watchdog then waits for the handling.
  void handle_past_the_deadline(ReplyDeadline& watch) {
    fake::reset();
    stage = ReplyStage::WAITING;
    watch.arm(stage, 1000, completed);
    ASSERT_TRUE(fake::await_timed_waits(1));
    EXPECT_TRUE(begin_handling(stage));
    fake::advance_clock(5000);
    ASSERT_TRUE(fake::await_untimed_waits(1));
  }
};

// Until the watchdog's latest timed wait is for `ms`, or 10 s.
bool await_last_timed_wait(std::uint32_t ms) {
  for (int tries = 0; tries < 10000; ++tries) {
    const Waits waits = fake::timed_waits();
    if (!waits.empty() && waits.back() == ms) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(Deadline, FiresAtTheDeadlineAndNotBefore) {
  struct Case {
    std::uint32_t bound;
    std::uint32_t start;
  };
  for (const Case c :
       {Case{3000, 1000}, Case{1, 1000}, Case{600, 0xFFFFFF00u}, Case{0xFFFFFFFEu, 5}}) {
    SCOPED_TRACE(testing::Message() << c.bound << " ms from " << c.start);
    fake::reset();
    stage = ReplyStage::WAITING;
    fake::state().ticks = c.start;
    deadline.arm(stage, c.bound, completed);
    EXPECT_TRUE(deadline.armed());
    EXPECT_TRUE(deadline.watched());
    EXPECT_EQ(fake::state().threads_started, 1u);
    // The whole bound, then the one millisecond left.
    ASSERT_TRUE(fake::await_timed_waits(1));
    EXPECT_EQ(fake::timed_waits(), Waits{c.bound});
    if (c.bound > 1) {
      fake::advance_clock(c.bound - 1);
      ASSERT_TRUE(fake::await_timed_waits(2));
      EXPECT_EQ(fake::timed_waits(), (Waits{c.bound, 1}));
    }
    EXPECT_EQ(stage.load(), ReplyStage::WAITING);
    fake::advance_clock(1);
    ASSERT_TRUE(fake::await_thread_exit());
    EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{12});
    EXPECT_EQ(fake::state().stderr_bytes, kError12);
    EXPECT_EQ(stage.load(), ReplyStage::ENDING);
    // The run's thread, finding the end claimed, ends with the watchdog.
    EXPECT_EQ(exit_code_of([&] { deadline.wait_for_end(); }), 12u);
    EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{12});
    EXPECT_EQ(fake::state().stderr_bytes, kError12);
  }
}

// A list being handled at the deadline holds the watchdog, untimed, for
// as long as the handling takes, and a second list again; once the list is
// handled and the query's send has still not returned, the watchdog ends
// the run as the run would end: its own code, no message.
TEST_F(Deadline, AListHandledPastTheDeadlineEndsTheRunWithItsOwnCode) {
  for (const std::uint32_t code : {0u, 13u}) {
    SCOPED_TRACE(code);
    completed_code = code;
    ReplyDeadline watch;
    ASSERT_NO_FATAL_FAILURE(handle_past_the_deadline(watch));
    // A second list begins before the first one's notice comes.
    stage = ReplyStage::HANDLED;
    EXPECT_TRUE(begin_handling(stage));
    watch.notice_reply();
    ASSERT_TRUE(fake::await_untimed_waits(2));
    EXPECT_TRUE(fake::state().exits.empty());
    stage = ReplyStage::HANDLED;
    watch.notice_reply();
    ASSERT_TRUE(fake::await_thread_exit());
    EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{code});
    EXPECT_EQ(fake::state().stderr_bytes, "");
    EXPECT_EQ(stage.load(), ReplyStage::ENDING);
    EXPECT_EQ(exit_code_of([&] { watch.wait_for_end(); }), code);
  }
}

// A list handled before the deadline: the watchdog waits out the time
// left, and not a millisecond less, then ends the run with its own code.
TEST_F(Deadline, AListHandledBeforeTheDeadlineEndsTheRunAtIt) {
  completed_code = 13;
  deadline.arm(stage, 1000, completed);
  ASSERT_TRUE(fake::await_timed_waits(1));
  EXPECT_TRUE(begin_handling(stage));
  fake::advance_clock(400);
  stage = ReplyStage::HANDLED;
  deadline.notice_reply();
  ASSERT_TRUE(await_last_timed_wait(600));
  fake::advance_clock(599);
  ASSERT_TRUE(await_last_timed_wait(1));
  EXPECT_TRUE(fake::state().exits.empty());
  fake::advance_clock(1);
  ASSERT_TRUE(fake::await_thread_exit());
  EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{13});
  EXPECT_EQ(fake::state().stderr_bytes, "");
  EXPECT_EQ(exit_code_of([&] { deadline.wait_for_end(); }), 13u);
}

// Disarmed while a list is handled, or after, it ends nothing.
TEST_F(Deadline, DisarmingStopsTheWatchWhileAListIsHandled) {
  for (const ReplyStage at : {ReplyStage::HANDLING, ReplyStage::HANDLED}) {
    ReplyDeadline watch;
    ASSERT_NO_FATAL_FAILURE(handle_past_the_deadline(watch));
    stage = at;
    watch.disarm();
    EXPECT_FALSE(watch.watched());
    EXPECT_TRUE(fake::state().exits.empty());
    EXPECT_EQ(stage.load(), at);
  }
}

TEST_F(Deadline, DisarmingStopsTheWatchBeforeTheDeadline) {
  deadline.arm(stage, 1000, completed);
  ASSERT_TRUE(fake::await_timed_waits(1));
  deadline.disarm();
  EXPECT_FALSE(deadline.armed());
  EXPECT_FALSE(deadline.watched());
  fake::advance_clock(5000);
  EXPECT_TRUE(fake::state().exits.empty());
  EXPECT_EQ(stage.load(), ReplyStage::WAITING);
  // Armed anew, it counts from then.
  deadline.arm(stage, 200, completed);
  ASSERT_TRUE(fake::await_timed_waits(2));
  EXPECT_EQ(fake::timed_waits(), (Waits{1000, 200}));
  deadline.disarm();
}

TEST_F(Deadline, NoBoundMakesNoThread) {
  deadline.arm(stage, 0, completed);
  EXPECT_FALSE(deadline.armed());
  EXPECT_FALSE(deadline.watched());
  EXPECT_EQ(fake::state().threads_started, 0u);
  EXPECT_EQ(deadline.next_wait(250), 250u);
  fake::advance_clock(100000);
  EXPECT_EQ(deadline.next_wait(250), 250u);
}

// Armed once, it keeps its start: a second arming (a query sent again)
// changes nothing.
TEST_F(Deadline, TheFirstArmingCounts) {
  deadline.arm(stage, 1000, completed);
  ASSERT_TRUE(fake::await_timed_waits(1));
  deadline.arm(stage, 9000, completed);
  EXPECT_EQ(fake::state().threads_started, 1u);
  fake::advance_clock(1000);
  ASSERT_TRUE(fake::await_thread_exit());
  EXPECT_EQ(exit_code_of([&] { deadline.wait_for_end(); }), 12u);
}

// With no thread to watch it, the deadline is kept by the run's own waits
// for messages: each is cut to the time left, and none is left at it.
TEST_F(Deadline, WithoutAThreadTheWaitsKeepIt) {
  struct Case {
    std::uint32_t start;
    std::uint32_t bound;
    Waits steps;     // the clock moves by each in turn
    Waits expected;  // next_wait(250) before the first and after each
  };
  const Case cases[] = {
      {1000, 600, {250, 250, 100}, {250, 250, 100, 0}},
      {0xFFFFFF00u, 600, {250, 250, 99, 1}, {250, 250, 100, 1, 0}},
      {1000, 100, {99, 1, 5}, {100, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bound << " ms from " << c.start);
    fake::reset();
    fake::state().ticks = c.start;
    fake::state().thread_starts_failing = 1;
    deadline.disarm();
    deadline.arm(stage, c.bound, completed);
    EXPECT_TRUE(deadline.armed());
    EXPECT_FALSE(deadline.watched());
    Waits got{deadline.next_wait(250)};
    for (std::uint32_t step : c.steps) {
      fake::advance_clock(step);
      got.push_back(deadline.next_wait(250));
    }
    EXPECT_EQ(got, c.expected);
  }
}

// The stage decides once: whichever of the handler and the end claims it
// first holds it; a second list is handled as the first was, also once the
// first was handled, and the end of a handled run is claimed from there.
TEST(ReplyStageClaims, EachWayOutOfWaitingIsTakenOnce) {
  std::atomic<ReplyStage> stage{ReplyStage::WAITING};
  EXPECT_TRUE(begin_handling(stage));
  EXPECT_TRUE(begin_handling(stage));
  EXPECT_FALSE(begin_ending(stage));
  EXPECT_FALSE(begin_ending(stage, ReplyStage::HANDLED));
  EXPECT_EQ(stage.load(), ReplyStage::HANDLING);
  stage = ReplyStage::HANDLED;
  EXPECT_FALSE(begin_ending(stage));
  EXPECT_TRUE(begin_handling(stage));
  EXPECT_EQ(stage.load(), ReplyStage::HANDLING);
  stage = ReplyStage::HANDLED;
  EXPECT_TRUE(begin_ending(stage, ReplyStage::HANDLED));
  EXPECT_FALSE(begin_handling(stage));
  EXPECT_EQ(stage.load(), ReplyStage::ENDING);
  stage = ReplyStage::WAITING;
  EXPECT_TRUE(begin_ending(stage));
  EXPECT_FALSE(begin_ending(stage));
  EXPECT_FALSE(begin_handling(stage));
  EXPECT_EQ(stage.load(), ReplyStage::ENDING);
}

}  // namespace
}  // namespace qz
