// The reply window, finding the service, the wait-for-service loop on the
// virtual clock, and the message loop.
#include "service/service_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exit_code.h"
#include "fake_os.h"
#include "model/columns.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "wire/query.h"
#include "writers/output.h"
#include "writers/reply.h"

namespace qz {
namespace {

const std::u16string kServiceClass = u"VELMORA_TASKBAR_NOTIFICATION";
const char* const kError12 = "Error 12: Velmora IPC reply did not arrive.\r\n";
// The system's WM_USER, which the service answers its status questions on:
// by its value, so that a wrong number in the product's seam shows here.
constexpr std::uint32_t WM_USER = 0x0400;

// ---- the reply window ------------------------------------------------------

class ReplyWindow : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  Options options;
  ServiceLink link;
  Output out;
  // Declared after options and out because members are built in declaration order and this one is
  // built from both. Tests change options afterwards and still expect the reply handler to see the
  // change.
  ReplyTarget reply{options, out};
};

TEST_F(ReplyWindow, RegistersTheClassOnceAndOpensTheFilter) {
  const os::WindowHandle window = create_reply_window(link, reply);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(link.reply_window, window);
  EXPECT_EQ(fake::state().registered_classes, std::vector<std::u16string>{u"IPCTEST"});
  EXPECT_EQ(fake::state().windows.at(window).class_name, u"IPCTEST");
  // Exactly one call, for the new window and no other.
  EXPECT_EQ(fake::state().message_filter_calls, std::vector<os::WindowHandle>{window});
  EXPECT_NE(link.user32_module, 0u);
  // The class exists now: a second window does not register it again.
  ServiceLink second;
  EXPECT_NE(create_reply_window(second, reply), 0u);
  EXPECT_EQ(fake::state().registered_classes.size(), 1u);
}

TEST_F(ReplyWindow, RepliesReachTheHandlerWithTheOptions) {
  probe_console(out.console);
  options.get_result_count = 1;
  const os::WindowHandle window = create_reply_window(link, reply);
  // A version-1 list: total_results 12 at offset 8, no items.
  std::vector<unsigned char> list(28, 0);
  list[8] = 12;
  // The result 1 tells the sender that the message was taken. The list is handled inside this
  // call, with no message loop running.
  EXPECT_EQ(fake::deliver_copy_data(window, REPLY_LIST_V1, list), 1);
  // The count is held in the console's buffer until this flush, so stdout is compared after it.
  flush_output(out.console);
  EXPECT_EQ(fake::state().stdout_bytes, "12\r\n");
}

TEST_F(ReplyWindow, TheLinkReleasesTheLibraryItLoaded) {
  os::Handle module = 0;
  {
    ServiceLink own;
    create_reply_window(own, reply);
    module = own.user32_module;
    ASSERT_NE(module, 0u);
    EXPECT_TRUE(fake::state().freed_libraries.empty());
  }
  EXPECT_EQ(fake::state().freed_libraries, std::vector<os::Handle>{module});
  fake::state().freed_libraries.clear();
  fake::state().user32_loads = false;
  {
    ServiceLink without;
    create_reply_window(without, reply);
  }
  EXPECT_TRUE(fake::state().freed_libraries.empty());
}

// The message filter is optional: without the function, or without the whole library, the window
// is still created and just the filter call is left out. The second half uses a new link because
// the first one already holds a module handle.
TEST_F(ReplyWindow, MissingLibraryOrFunctionIsNoError) {
  fake::state().has_message_filter = false;
  EXPECT_NE(create_reply_window(link, reply), 0u);
  EXPECT_TRUE(fake::state().message_filter_calls.empty());

  fake::reset();
  fake::state().user32_loads = false;
  ServiceLink without;
  EXPECT_NE(create_reply_window(without, reply), 0u);
  EXPECT_EQ(without.user32_module, 0u);
  EXPECT_TRUE(fake::state().message_filter_calls.empty());
}

// Each failing step has its own exit code: 1 for registering the class, 2 for creating the window.
// The reset in between clears the first failure, so that the second step is reached.
TEST_F(ReplyWindow, FailuresAreFatal) {
  fake::state().register_fails = true;
  EXPECT_EQ(exit_code_of([&] { create_reply_window(link, reply); }), 1u);
  fake::reset();
  fake::state().create_window_fails = true;
  EXPECT_EQ(exit_code_of([&] { create_reply_window(link, reply); }), 2u);
}

// ---- finding the service ---------------------------------------------------

TEST(FindServiceWindow, ClassNameWithAndWithoutInstance) {
  // The full name is 28 characters, "_(", the instance and ")". With 229 characters of instance
  // that is 260, one too many, so the parenthesis goes; with 259 the instance is cut to 229 as
  // well, which gives the same name.
  struct Case {
    std::u16string instance;
    std::u16string class_name;
  } cases[] = {
      {u"", kServiceClass},
      {u"work", kServiceClass + u"_(work)"},
      // Cut at 259 characters: the closing parenthesis is lost first.
      {std::u16string(229, u'i'), kServiceClass + u"_(" + std::u16string(229, u'i')},
      {std::u16string(259, u'i'), kServiceClass + u"_(" + std::u16string(229, u'i')},
  };
  for (const Case& c : cases) {
    fake::reset();
    Options options;
    // Copies no terminator; the end of the name comes from what a new Options holds behind it.
    // This is why each case makes its own object.
    std::copy(c.instance.begin(), c.instance.end(), options.instance);
    // A window of another instance is present in each case, so a search that matched just the
    // start of the class name would return the wrong handle.
    fake::add_window(kServiceClass + u"_(other)", nullptr);
    const os::WindowHandle wanted = fake::add_window(c.class_name, nullptr);
    EXPECT_EQ(find_service_window(options), wanted) << c.class_name.size();
  }
  fake::reset();
  EXPECT_EQ(find_service_window(Options{}), 0u);
}

// ---- the wait-for-service loop ---------------------------------------------

// Every message the service receives, with the virtual milliseconds since
// the loop started: "0 status 0", "10 status 401", "20 probe 4", "20 v2".
class WaitLoop : public testing::Test {
 protected:
  using Answer = std::function<std::intptr_t(const std::string& what)>;

  void SetUp() override {
    // The cases of one test share the fixture's link and reply; a watchdog
    // left running reads the clock, so it stops before the fake is reset.
    link.deadline.disarm();
    fake::reset();
    link.service_window = 0;
    link.user32_module = 0;
    link.reply = nullptr;
    reply.handled = false;
    reply.stage = ReplyStage::WAITING;
    link.reply_window = 0x4242;
    options.columns.ids[0] = COLUMN_FILENAME;
    options.columns.count = 1;
    options.search_text = {u'a', 0};
    options.search_pos = 1;
  }

  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x22 is 50. It
  // holds as long as start_ticks equals the clock at the loop's start.
  std::uint32_t now() const { return fake::state().ticks - start_ticks; }

  // A service window that answers through `answer`.
  os::WindowHandle add_service(Answer answer) {
    return fake::add_window(
        kServiceClass, [this, answer](std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam, const os::CopyData* copy) {
          std::string what;
          if (message == WM_USER && wparam == 411) {
            what = "probe " + std::to_string(lparam);
          } else if (message == WM_USER) {
            what = "status " + std::to_string(wparam);
          } else if (copy != nullptr) {
            what = copy->code == QUERY_V2 ? "v2" : copy->code == QUERY_V1 ? "v1" : "other";
          }
          trace.push_back(std::to_string(now()) + " " + what);
          return answer(what);
        });
  }

  std::uint32_t run_to_exit() {
    return exit_code_of([this] { connect_and_query(options, link); }).value_or(0);
  }

  // The expected sleeps: one entry of 10 ms for each pause.
  std::vector<std::uint32_t> pauses(std::size_t count) const {
    return std::vector<std::uint32_t>(count, 10);
  }

  Options options;
  ServiceLink link;
  Output out;
  ReplyTarget reply{options, out};
  std::uint32_t start_ticks = 1000;
  std::vector<std::string> trace;
};

// Readiness rounds: "status 0", "status 1" and, when asked, "status 401".
void expect_rounds(const std::vector<std::string>& trace, std::size_t first, std::size_t rounds,
                   bool with_401) {
  // Messages per round. Round r starts at index first + r * width and carries the time 10 * r, so
  // with three messages round 2 begins six entries after the first and is stamped "20".
  const std::size_t width = with_401 ? 3 : 2;
  // Guards the indexing below. A fatal assertion leaves just this helper, so the calling test goes
  // on with its own checks.
  ASSERT_GE(trace.size(), first + rounds * width);
  for (std::size_t r = 0; r < rounds; ++r) {
    const std::string at = std::to_string(10 * r) + " ";
    EXPECT_EQ(trace[first + r * width], at + "status 0");
    EXPECT_EQ(trace[first + r * width + 1], at + "status 1");
    if (with_401) {
      EXPECT_EQ(trace[first + r * width + 2], at + "status 401");
    }
  }
}

using Trace = std::vector<std::string>;

TEST_F(WaitLoop, NoTimeOutAndNoServiceIsErrorEightAtOnce) {
  EXPECT_EQ(run_to_exit(), 8u);
  EXPECT_TRUE(fake::state().sleeps.empty());
  EXPECT_TRUE(fake::state().sent.empty());
}

TEST_F(WaitLoop, NoTimeOutSendsWithoutAnyReadinessQuery) {
  // A loading service is not asked: there is no time to wait with.
  const os::WindowHandle service =
      add_service([](const std::string& what) { return what == "status 401" ? 0 : 1; });
  connect_and_query(options, link);
  EXPECT_EQ(trace, Trace{"0 v2"});
  EXPECT_EQ(link.service_window, service);
  EXPECT_TRUE(fake::state().sleeps.empty());
}

// "status 401" follows when "status 0" gives more than zero; zero and -1 skip it. The answer -1 to
// "status 401" lets the query go out just as 1 does, so zero alone means loading.
TEST_F(WaitLoop, ReadinessIsAskedOnlyWhenTheStatusIsPositive) {
  struct Case {
    std::intptr_t status0, status401;
    Trace expected;
  } cases[] = {
      {0, 0, {"0 status 0", "0 status 1", "0 v2"}},
      {-1, 0, {"0 status 0", "0 status 1", "0 v2"}},
      {1, 1, {"0 status 0", "0 status 1", "0 status 401", "0 v2"}},
      {7, -1, {"0 status 0", "0 status 1", "0 status 401", "0 v2"}},
  };
  for (const Case& c : cases) {
    SetUp();
    trace.clear();
    options.timeout = 1000;
    add_service([&c](const std::string& what) -> std::intptr_t {
      if (what == "status 0") return c.status0;
      if (what == "status 401") return c.status401;
      return 1;
    });
    connect_and_query(options, link);
    EXPECT_EQ(trace, c.expected) << c.status0;
  }
}

TEST_F(WaitLoop, LoadingServiceIsPolledEveryTenMilliseconds) {
  options.timeout = 1000;
  add_service([this](const std::string& what) -> std::intptr_t {
    // Ready from 50 ms on: rounds at 0, 10, 20, 30, 40 and 50 make six, with five pauses between
    // them. The query then follows in the sixth round without a further pause.
    if (what == "status 401") return now() >= 50 ? 1 : 0;
    return 1;
  });
  connect_and_query(options, link);
  expect_rounds(trace, 0, 6, true);
  EXPECT_EQ(trace.back(), "50 v2");
  EXPECT_EQ(trace.size(), 6 * 3 + 1u);
  EXPECT_EQ(fake::state().sleeps, pauses(5));
}

// A service that never finishes loading cannot hold the program past its
// time-out: the wait is charged, and the last attempt sends unasked.
TEST_F(WaitLoop, LoadingIsBoundedByTheTimeOut) {
  // Thirty rounds, at 0 to 290 ms, use up the 300 ms with their pauses. At 300 nothing is left, so
  // the query goes out with no status question before it: 30 * 3 + 1 messages.
  options.timeout = 300;
  add_service([this](const std::string& what) -> std::intptr_t {
    // Ready at last long after the time-out, so that a loop without the
    // bound fails here instead of hanging.
    if (what == "status 401") return now() > 5000 ? 1 : 0;
    return 1;
  });
  connect_and_query(options, link);
  expect_rounds(trace, 0, 30, true);
  EXPECT_EQ(trace.size(), 30 * 3 + 1u);
  EXPECT_EQ(trace.back(), "300 v2");
  EXPECT_EQ(fake::state().sleeps, pauses(30));
}

// A service that stops answering its readiness questions cannot hold the
// program past its time-out either: each question waits no longer than the
// time left (a quarter second at the least), and the last attempt sends
// unasked.
TEST_F(WaitLoop, AnUnansweredReadinessQuestionTakesOnlyTheTimeLeft) {
  struct Case {
    std::string unanswered;  // the question the service does not return from
    Trace expected;
    std::vector<std::uint32_t> bounds;  // of each message sent, 0 for none
  } cases[] = {
      {"status 0", {"0 status 0", "1010 v2"}, {1000, 0}},
      {"status 1", {"0 status 0", "300 status 1", "1010 v2"}, {1000, 700, 0}},
      {"status 401",
       {"0 status 0", "300 status 1", "300 status 401", "1010 v2"},
       {1000, 700, 700, 0}},
      // An answer that took all the time still leaves the next question its
      // quarter second: a round of a service that answers stays whole.
      {"none: status 0 takes it all",
       {"0 status 0", "1000 status 1", "1000 status 401", "1010 v2"},
       {1000, 250, 250, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    trace.clear();
    options.timeout = 1000;
    const bool all = c.unanswered.rfind("none", 0) == 0;
    add_service([this, &c, all](const std::string& what) -> std::intptr_t {
      if (what == c.unanswered) throw fake::NoAnswer{};
      if (what == "status 0") fake::state().ticks += all ? 1000 : 300;
      return what == "status 401" ? 0 : 1;
    });
    connect_and_query(options, link);
    EXPECT_EQ(trace, c.expected) << c.unanswered;
    std::vector<std::uint32_t> bounds;
    for (const fake::SentMessage& sent : fake::state().sent) bounds.push_back(sent.bound);
    EXPECT_EQ(bounds, c.bounds) << c.unanswered;
    EXPECT_EQ(fake::state().sleeps, pauses(1)) << c.unanswered;
  }
}

TEST_F(WaitLoop, LoadingAndRefusingEndsWithErrorSeven) {
  // Pauses are not shortened to the time left: after rounds at 0, 10 and 20 the third pause ends
  // at 30, past the 25 allowed. The last attempt then tries both query versions.
  options.timeout = 25;
  add_service([this](const std::string& what) -> std::intptr_t {
    if (what == "status 0") return 1;
    return what == "status 401" && now() > 5000 ? 1 : 0;
  });
  EXPECT_EQ(run_to_exit(), 7u);
  expect_rounds(trace, 0, 3, true);
  // Skips the nine messages of the three rounds. Both versions are refused by a window that
  // exists, hence error 7 and not 8.
  EXPECT_EQ(Trace(trace.begin() + 9, trace.end()), (Trace{"30 v2", "30 v1"}));
}

// The number of pauses is the time-out divided by 10, rounded up: 10 gives one, 11 gives two, 55
// gives six. The two starts near the top of the 32-bit range make the tick count wrap during the
// wait, which must not change the number.
TEST_F(WaitLoop, MissingServiceIsRetriedUntilTheTimeOutRunsOut) {
  struct Case {
    std::uint32_t timeout;
    std::uint32_t start;
    std::size_t pauses;
  } cases[] = {
      {1, 1000, 1},  {10, 1000, 1},       {11, 1000, 2},       {50, 1000, 5},
      {55, 1000, 6}, {50, 0xFFFFFFF0, 5}, {50, 0xFFFFFFFF, 5},
  };
  for (const Case& c : cases) {
    SetUp();
    // SetUp has reset the clock, so the start is set after it, here and in start_ticks alike.
    fake::state().ticks = c.start;
    start_ticks = c.start;
    options.timeout = c.timeout;
    EXPECT_EQ(run_to_exit(), 8u);
    EXPECT_EQ(fake::state().sleeps, pauses(c.pauses)) << c.timeout << " from " << c.start;
  }
}

TEST_F(WaitLoop, TimeSpentSendingIsChargedToo) {
  options.timeout = 100;
  add_service([](const std::string& what) -> std::intptr_t {
    // Each send costs 25 ms, so an attempt takes two sends and a 10 ms pause. The third attempt
    // starts at 120 with no time left, skips the status questions and ends the process when it is
    // refused.
    if (what == "v2" || what == "v1") fake::state().ticks += 25;
    return 0;
  });
  EXPECT_EQ(run_to_exit(), 7u);
  // 60 ms per attempt: 40 left after the first, none after the second.
  EXPECT_EQ(trace, (Trace{"0 status 0", "0 status 1", "0 v2", "25 v1",     //
                          "60 status 0", "60 status 1", "60 v2", "85 v1",  //
                          "120 v2", "145 v1"}));
}

TEST_F(WaitLoop, ServiceGoneAfterARefusalIsLookedForAgain) {
  options.timeout = 30;
  os::WindowHandle service = 0;
  // The handle is captured by reference because it is known only after add_service returns. The
  // window removes itself while answering, so "status 1" is not received and later looks find
  // nothing: the run ends with error 8, not with the 7 of a refusal.
  service = add_service([&service](const std::string&) {
    fake::remove_window(service);
    return 0;
  });
  EXPECT_EQ(run_to_exit(), 8u);
  EXPECT_EQ(trace, (Trace{"0 status 0"}));
  EXPECT_EQ(fake::state().sleeps, pauses(3));
}

// Bit value 2 allows the version-2 query and bit value 1 the version-1 query; with both allowed,
// version 2 goes first. Only the answer 1 accepts: 2 counts as a refusal and leads on to the next
// version. With mask 2 the process ends with error 7 although version 1 would have been accepted.
// No time-out is set, so there is one attempt.
TEST_F(WaitLoop, QueryVersionsFollowTheMask) {
  struct Case {
    std::uint32_t mask;
    std::intptr_t v2, v1;
    std::uint32_t exit;  // 0: accepted
    Trace expected;
  } cases[] = {
      {0xFFFFFFFF, 1, 1, 0, {"0 v2"}},
      {0xFFFFFFFF, 0, 1, 0, {"0 v2", "0 v1"}},
      {0xFFFFFFFF, 2, 2, 7, {"0 v2", "0 v1"}},
      {2, 0, 1, 7, {"0 v2"}},
      {1, 1, 1, 0, {"0 v1"}},
  };
  for (const Case& c : cases) {
    SetUp();
    trace.clear();
    options.ipc_versions = c.mask;
    add_service([&c](const std::string& what) { return what == "v2" ? c.v2 : c.v1; });
    if (c.exit == 0) {
      connect_and_query(options, link);
    } else {
      EXPECT_EQ(run_to_exit(), c.exit);
    }
    EXPECT_EQ(trace, c.expected) << c.mask << " " << c.v2 << " " << c.v1;
  }
}

TEST_F(WaitLoop, VflProbesAreSentOnceAfterReadinessAndBeforeTheQuery) {
  options.timeout = 100;
  options.output_format = OUTPUT_VFL;
  int queries = 0;
  add_service([&queries](const std::string& what) -> std::intptr_t {
    if (what == "probe 4" || what == "probe 6") return 1;
    if (what.rfind("probe", 0) == 0) return 0;
    // Refuses the first two queries, v2 and v1 of the first attempt, and accepts the third. The
    // second attempt at 10 ms repeats the status questions but not the probes.
    if (what == "v2" || what == "v1") return ++queries > 2 ? 1 : 0;
    return 0;
  });
  connect_and_query(options, link);
  EXPECT_EQ(trace, (Trace{"0 status 0", "0 status 1", "0 probe 1", "0 probe 4", "0 probe 3",
                          "0 probe 6", "0 v2", "0 v1",  //
                          "10 status 0", "10 status 1", "10 v2"}));
  // Each answer reached the export's column set-up, in probe order.
  ASSERT_EQ(options.columns.count, 3);
  EXPECT_EQ(options.columns.ids[1], COLUMN_DATE_MODIFIED);
  EXPECT_EQ(options.columns.ids[2], COLUMN_ATTRIBUTES);
}

TEST_F(WaitLoop, ProbesWithoutTimeOutAndOnlyForVfl) {
  for (const FormatInfo& row : format_table) {
    const OutputFormat format = row.id;
    SetUp();
    trace.clear();
    options.output_format = format;
    add_service([](const std::string&) { return 1; });
    connect_and_query(options, link);
    const Trace expected = format == OUTPUT_VFL
                               ? Trace{"0 probe 1", "0 probe 4", "0 probe 3", "0 probe 6", "0 v2"}
                               : Trace{"0 v2"};
    EXPECT_EQ(trace, expected) << format;
  }
}

// A service may send its list from inside the query's handling and end
// before the send returns: the send fails, yet the query was answered.
TEST_F(WaitLoop, AFailedSendAfterTheReplyIsNoRefusal) {
  struct Case {
    std::uint32_t mask;
    std::uint32_t timeout;
    std::uint32_t reply_timeout;
    Trace expected;
  } cases[] = {
      {0xFFFFFFFF, 0, 0, {"0 v2"}},
      {0xFFFFFFFF, 1000, 0, {"0 status 0", "0 status 1", "0 v2"}},
      {0xFFFFFFFF, 0, 1000, {"0 v2"}},
      {1, 0, 0, {"0 v1"}},
      {1, 50, 0, {"0 status 0", "0 status 1", "0 v1"}},
      {1, 0, 1000, {"0 v1"}},
  };
  for (const Case& c : cases) {
    SetUp();
    trace.clear();
    probe_console(out.console);
    create_reply_window(link, reply);
    options.get_result_count = 1;
    options.ipc_versions = c.mask;
    options.timeout = c.timeout;
    options.reply_timeout = c.reply_timeout;
    add_service([this](const std::string& what) -> std::intptr_t {
      if (what != "v2" && what != "v1") return 0;
      std::vector<unsigned char> list(what == "v2" ? 20 : 28, 0);
      list[what == "v2" ? 0 : 8] = 3;  // total_results
      fake::deliver_copy_data(link.reply_window, what == "v2" ? REPLY_LIST_V2 : REPLY_LIST_V1,
                              list);
      return 0;
    });
    connect_and_query(options, link);
    run_message_loop(link);
    flush_output(out.console);
    EXPECT_EQ(trace, c.expected) << c.mask << " " << c.timeout;
    EXPECT_EQ(fake::state().stdout_bytes, "3\r\n") << c.mask;
    EXPECT_EQ(fake::state().stderr_bytes, "") << c.mask;
    EXPECT_TRUE(fake::state().exits.empty()) << c.mask;
    EXPECT_TRUE(fake::state().sleeps.empty()) << c.mask;
    // A watchdog only for a deadline, and stopped with the loop.
    EXPECT_EQ(fake::state().threads_started, c.reply_timeout != 0 ? 1u : 0u) << c.mask;
    EXPECT_FALSE(link.deadline.armed()) << c.mask;
  }
}

// The deadline is armed once the service is ready, as the field probes or
// the query are first sent, and it holds inside the send: a service that
// never returns from either is left at the deadline, and nothing follows.
TEST_F(WaitLoop, TheReplyDeadlineHoldsInsideTheSend) {
  struct Case {
    OutputFormat format;
    std::string unanswered;
  } cases[] = {{OUTPUT_CONSOLE, "v2"}, {OUTPUT_VFL, "probe 1"}, {OUTPUT_VFL, "probe 6"}};
  for (const Case& c : cases) {
    SetUp();
    trace.clear();
    options.timeout = 1000;
    options.reply_timeout = 3000;
    options.output_format = c.format;
    create_reply_window(link, reply);
    add_service([this, &c](const std::string& what) -> std::intptr_t {
      if (what == "status 401") return now() >= 50 ? 1 : 0;
      if (what != c.unanswered) return 1;
      // The send stays here until the process ends.
      EXPECT_TRUE(fake::await_timed_waits(1));
      fake::advance_clock(2999);
      EXPECT_TRUE(fake::await_timed_waits(2));
      EXPECT_TRUE(fake::state().exits.empty());
      fake::advance_clock(1);
      EXPECT_TRUE(fake::await_thread_exit());
      return 0;
    });
    EXPECT_EQ(exit_code_of([this] { connect_and_query(options, link); }), 12u) << c.unanswered;
    EXPECT_EQ(trace.back(), "50 " + c.unanswered);
    // The whole bound from the send, then the millisecond left.
    EXPECT_EQ(fake::timed_waits(), (std::vector<std::uint32_t>{3000, 1})) << c.unanswered;
    EXPECT_EQ(fake::state().stderr_bytes, kError12);
    EXPECT_EQ(fake::state().exits, std::vector<std::uint32_t>{12});
  }
}

// ---- the message loop ------------------------------------------------------

class MessageLoop : public testing::Test {
 protected:
  void SetUp() override {
    // As for the wait loop: the watchdog stops before the fake is reset.
    link.deadline.disarm();
    fake::reset();
    reply.handled = false;
    reply.stage = ReplyStage::WAITING;
    probe_console(out.console);
    options.get_result_count = 1;
    create_reply_window(link, reply);
    link.service_window = fake::add_window(kServiceClass, [](auto...) { return 0; });
  }
  // A version-2 list of 3 results and no items.
  static std::vector<unsigned char> count_list() {
    std::vector<unsigned char> list(20, 0);
    list[0] = 3;
    return list;
  }
  Options options;
  ServiceLink link;
  Output out;
  ReplyTarget reply{options, out};
};

TEST_F(MessageLoop, QuitPostedDuringTheSendEndsTheFirstTurn) {
  os::post_quit();
  fake::post_copy_data(link.reply_window, REPLY_LIST_V2, std::vector<unsigned char>(20, 0));
  run_message_loop(link);
  // The list behind the quit message is never handled.
  EXPECT_EQ(fake::state().queue.size(), 1u);
  EXPECT_EQ(fake::state().quit_posts, 1u);
}

TEST_F(MessageLoop, UnrelatedMessagesDoNotEndTheWait) {
  std::vector<unsigned char> list(20, 0);
  list[0] = 3;  // total_results
  fake::post_copy_data(link.reply_window, 5, {1, 2, 3});
  fake::post_copy_data(link.reply_window, REPLY_LIST_V2, list);
  run_message_loop(link);
  flush_output(out.console);
  EXPECT_EQ(fake::state().stdout_bytes, "3\r\n");
  EXPECT_TRUE(fake::state().queue.empty());
}

TEST_F(MessageLoop, WaitsWhileNoReplyHasCome) {
  fake::post_copy_data(link.reply_window, 5, {});
  EXPECT_THROW(run_message_loop(link), fake::WouldBlock);
  EXPECT_EQ(fake::state().quit_posts, 0u);
}

// What the wait does when something happens at its n-th quarter second:
// the reply comes, the service goes, or both.
TEST_F(MessageLoop, TheServiceIsLookedForFourTimesASecondUntilTheReply) {
  struct Case {
    const char* what;
    bool reply;
    bool window_goes;
    std::uint32_t at_wait;
  };
  const Case cases[] = {
      {"a service gone without replying", false, true, 3},
      {"a service gone at once", false, true, 1},
      {"a reply after a minute", true, false, 240},
      {"a reply sent just before the service went", true, true, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    auto& s = fake::state();
    s.message_waits_allowed = 1000;
    s.on_message_wait = [&] {
      if (s.message_waits.size() != c.at_wait) return;
      if (c.reply) fake::post_copy_data(link.reply_window, REPLY_LIST_V2, count_list());
      if (c.window_goes) fake::remove_window(link.service_window);
    };
    const std::uint32_t start = s.ticks;
    if (c.reply) {
      run_message_loop(link);
      flush_output(out.console);
      EXPECT_EQ(s.stdout_bytes, "3\r\n") << c.what;
      EXPECT_TRUE(s.exits.empty()) << c.what;
    } else {
      EXPECT_EQ(exit_code_of([&] { run_message_loop(link); }), 11u) << c.what;
      EXPECT_EQ(s.stderr_bytes, "Error 11: Velmora IPC window closed before replying.\r\n");
      EXPECT_EQ(s.stdout_bytes, "") << c.what;
    }
    EXPECT_EQ(s.message_waits, std::vector<std::uint32_t>(c.at_wait, 250)) << c.what;
    EXPECT_EQ(s.ticks - start, c.at_wait * 250) << c.what;
  }
}

// The deadline counts from the query's send (armed here, where the loop
// starts); the looks for the service's window go on beside it. The
// watchdog fires in the wait in which the clock reaches the deadline; with
// no thread to watch it, the loop cuts its own waits to the time left.
TEST_F(MessageLoop, TheReplyDeadline) {
  struct Case {
    const char* what;
    bool watched;
    std::uint32_t deadline;
    std::uint32_t start;
    std::uint32_t reply_at_wait;  // 0: never
    std::vector<std::uint32_t> waits;
    std::uint32_t exit;  // 0: the reply was taken
  };
  using W = std::vector<std::uint32_t>;
  const Case cases[] = {
      {"no reply within a second", true, 1000, 1000, 0, W{250, 250, 250, 250}, 12},
      {"a deadline between two looks", true, 600, 1000, 0, W{250, 250, 250}, 12},
      {"a deadline shorter than a look", true, 100, 1000, 0, W{250}, 12},
      {"one millisecond", true, 1, 1000, 0, W{250}, 12},
      {"the tick count wraps meanwhile", true, 600, 0xFFFFFF00u, 0, W{250, 250, 250}, 12},
      {"a reply before the deadline", true, 600, 1000, 2, W{250, 250}, 0},
      {"a reply long before the deadline", true, 60000, 1000, 2, W{250, 250}, 0},
      {"no thread, no reply within a second", false, 1000, 1000, 0, W{250, 250, 250, 250}, 12},
      {"no thread, a deadline between two looks", false, 600, 1000, 0, W{250, 250, 100}, 12},
      {"no thread, a deadline shorter than a look", false, 100, 1000, 0, W{100}, 12},
      {"no thread, one millisecond", false, 1, 1000, 0, W{1}, 12},
      {"no thread, the tick count wraps", false, 600, 0xFFFFFF00u, 0, W{250, 250, 100}, 12},
      {"no thread, a reply in the last wait", false, 600, 1000, 3, W{250, 250, 100}, 0},
      {"no thread, a reply long before", false, 60000, 1000, 2, W{250, 250}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    auto& s = fake::state();
    s.ticks = c.start;
    s.thread_starts_failing = c.watched ? 0 : 1;
    options.reply_timeout = c.deadline;
    arm_reply_deadline(options, link);
    s.message_waits_allowed = 1000;
    s.on_message_wait = [&] {
      if (s.message_waits.size() == c.reply_at_wait) {
        fake::post_copy_data(link.reply_window, REPLY_LIST_V2, count_list());
      }
      // The watchdog fires on its own thread; the loop finds it done.
      if (c.watched && s.ticks - c.start >= c.deadline) {
        EXPECT_TRUE(fake::await_thread_exit());
      }
    };
    if (c.exit == 0) {
      run_message_loop(link);
      flush_output(out.console);
      EXPECT_EQ(s.stdout_bytes, "3\r\n") << c.what;
      EXPECT_TRUE(s.exits.empty()) << c.what;
    } else {
      EXPECT_EQ(exit_code_of([&] { run_message_loop(link); }), c.exit) << c.what;
      EXPECT_EQ(s.stderr_bytes, kError12) << c.what;
      EXPECT_EQ(s.stdout_bytes, "") << c.what;
      EXPECT_EQ(s.exits, std::vector<std::uint32_t>{c.exit}) << c.what;
    }
    EXPECT_EQ(s.message_waits, c.waits) << c.what;
    EXPECT_EQ(s.threads_started, c.watched ? 1u : 0u) << c.what;
  }
}

// Once the watchdog has ended the wait, a list that comes is not written
// and an error the loop meets adds no message of its own.
TEST_F(MessageLoop, AfterTheWatchdogFiredNothingMoreIsWritten) {
  for (bool failure : {false, true}) {
    SetUp();
    auto& s = fake::state();
    options.reply_timeout = 500;
    arm_reply_deadline(options, link);
    s.message_waits_allowed = 1000;
    s.on_message_wait = [&] {
      if (s.message_waits.size() != 2) return;
      EXPECT_TRUE(fake::await_thread_exit());
      fake::post_copy_data(link.reply_window, REPLY_LIST_V2, count_list());
      if (failure) fake::post_get_message_failure(-1);
    };
    EXPECT_EQ(exit_code_of([&] { run_message_loop(link); }), 12u) << failure;
    flush_output(out.console);
    EXPECT_EQ(s.stdout_bytes, "") << failure;
    EXPECT_EQ(s.stderr_bytes, kError12) << failure;
    EXPECT_EQ(s.exits, std::vector<std::uint32_t>{12}) << failure;
    EXPECT_TRUE(s.queue.empty()) << failure;
    EXPECT_FALSE(reply.handled) << failure;
  }
}

TEST_F(MessageLoop, AServiceGoneBeforeTheDeadlineIsStillErrorEleven) {
  auto& s = fake::state();
  options.reply_timeout = 5000;
  arm_reply_deadline(options, link);
  s.message_waits_allowed = 1000;
  s.on_message_wait = [&] {
    if (s.message_waits.size() == 2) fake::remove_window(link.service_window);
  };
  EXPECT_EQ(exit_code_of([&] { run_message_loop(link); }), 11u);
  EXPECT_EQ(s.message_waits, (std::vector<std::uint32_t>{250, 250}));
}

// Any negative result of GetMessageW ends the wait: before a reply it is an
// error, after one the run has all its output and ends as on the quit message.
TEST_F(MessageLoop, FailedRetrievalEndsTheWait) {
  for (int failure : {-1, -2, -1000, std::numeric_limits<int>::min()}) {
    for (bool after_reply : {false, true}) {
      SetUp();
      auto& s = fake::state();
      if (after_reply) fake::post_copy_data(link.reply_window, REPLY_LIST_V2, count_list());
      fake::post_get_message_failure(failure);
      if (after_reply) {
        run_message_loop(link);
        flush_output(out.console);
        EXPECT_EQ(s.stdout_bytes, "3\r\n") << failure;
        EXPECT_TRUE(s.exits.empty()) << failure;
        // The failure came first: the quit message behind it was not needed.
        EXPECT_EQ(s.queue.size(), 1u) << failure;
      } else {
        EXPECT_EQ(exit_code_of([&] { run_message_loop(link); }), 12u) << failure;
        EXPECT_EQ(s.stderr_bytes, "Error 12: Velmora IPC reply did not arrive.\r\n") << failure;
        EXPECT_EQ(s.stdout_bytes, "") << failure;
      }
    }
  }
}

}  // namespace
}  // namespace qz
