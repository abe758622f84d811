// The crew's helpers run every part of a task once, beside the calling
// thread's own work or with it; a crew without helpers runs nothing beside
// it, and a caller whose own work fails leaves no part running.
#include "base/work_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "fake_os.h"

namespace qz {
namespace {

// Spins until `done` holds, for at most a few seconds, so that a crew that
// never runs a part fails the test instead of hanging it.
template <typename Done>
bool wait_for(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// How often each part ran, and whether the calling thread ran any.
struct Tally {
  explicit Tally(std::uint32_t parts) : runs(parts) {}
  WorkCrew::Task task() {
    return [this](std::uint32_t part) {
      if (std::this_thread::get_id() == caller) ++on_caller;
      ++runs[part];
      ++done;
    };
  }
  std::vector<std::atomic<int>> runs;
  std::atomic<std::uint32_t> done{0};
  std::atomic<int> on_caller{0};
  const std::thread::id caller = std::this_thread::get_id();
};

class WorkCrewTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(WorkCrewTest, HelpersRunEveryPartOnceWhileTheCallerDoesItsOwnWork) {
  struct Case {
    int helpers;
    std::uint32_t failing;  // thread starts that fail
    std::uint32_t parts;
  };
  for (const Case c : {Case{1, 0, 1}, Case{1, 0, 7}, Case{3, 0, 2}, Case{3, 0, 64}, Case{4, 0, 0},
                       Case{3, 2, 9}}) {
    SCOPED_TRACE(testing::Message()
                 << c.helpers << " helpers, " << c.failing << " failing, " << c.parts << " parts");
    fake::reset();
    fake::state().thread_starts_failing = c.failing;
    WorkCrew crew(c.helpers);
    EXPECT_EQ(crew.threads(), static_cast<std::uint32_t>(c.helpers) + 1 - c.failing);
    Tally tally(c.parts);
    int own_runs = 0;
    bool all_done_beside = false;
    EXPECT_TRUE(crew.run_beside(c.parts, tally.task(), [&] {
      ++own_runs;
      all_done_beside = wait_for([&] { return tally.done == c.parts; });
    }));
    EXPECT_EQ(own_runs, 1);
    EXPECT_TRUE(all_done_beside);
    EXPECT_EQ(tally.on_caller, 0);
    // The same crew takes its next task, shared with the caller.
    crew.run(c.parts, tally.task());
    for (std::uint32_t part = 0; part < c.parts; ++part) EXPECT_EQ(tally.runs[part], 2) << part;
  }
}

TEST_F(WorkCrewTest, ACrewWithoutHelpersRunsNothingBesideButRunsOnTheCaller) {
  struct Case {
    int helpers;
    std::uint32_t failing;
  };
  for (const Case c : {Case{0, 0}, Case{3, 3}}) {
    SCOPED_TRACE(testing::Message() << c.helpers << " helpers, " << c.failing << " failing");
    fake::reset();
    fake::state().thread_starts_failing = c.failing;
    WorkCrew crew(c.helpers);
    EXPECT_EQ(crew.threads(), 1u);
    Tally tally(5);
    bool own_ran = false;
    EXPECT_FALSE(crew.run_beside(5, tally.task(), [&] { own_ran = true; }));
    EXPECT_FALSE(own_ran);
    EXPECT_EQ(tally.done, 0u);
    crew.run(5, tally.task());
    EXPECT_EQ(tally.on_caller, 5);
    for (std::uint32_t part = 0; part < 5; ++part) EXPECT_EQ(tally.runs[part], 1) << part;
  }
}

struct OwnWorkFailed {};

TEST_F(WorkCrewTest, OwnWorkThatThrowsDropsThePartsLeftAndLeavesNoneRunning) {
  constexpr std::uint32_t PARTS = 100;
  WorkCrew crew(2);
  ASSERT_EQ(crew.threads(), 3u);
  std::atomic<std::uint32_t> started{0};
  std::atomic<std::uint32_t> finished{0};
  std::atomic<bool> throwing{false};
  const WorkCrew::Task slow = [&](std::uint32_t) {
    ++started;
    wait_for([&] { return throwing.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ++finished;
  };
  EXPECT_THROW(crew.run_beside(PARTS, slow,
                               [&] {
                                 wait_for([&] { return started > 0; });
                                 throwing = true;
                                 throw OwnWorkFailed{};
                               }),
               OwnWorkFailed);
  EXPECT_EQ(finished.load(), started.load());
  EXPECT_GT(started, 0u);
  EXPECT_LT(started, PARTS);
  // The crew is whole again.
  Tally tally(8);
  EXPECT_TRUE(crew.run_beside(8, tally.task(), [] {}));
  for (std::uint32_t part = 0; part < 8; ++part) EXPECT_EQ(tally.runs[part], 1) << part;
}

}  // namespace
}  // namespace qz
