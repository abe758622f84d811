// The conversation with the service: the reply window, finding the
// service, waiting for it to be ready, sending the query, the message loop.
#include "service/service_window.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/text_ops.h"
#include "model/column_rules.h"
#include "model/columns.h"
#include "model/fatal.h"
#include "model/formats.h"
#include "model/options.h"
#include "wire/query.h"
#include "writers/reply.h"

namespace qz {

namespace {

constexpr const char16_t* REPLY_CLASS = u"IPCTEST";
constexpr std::uint32_t RETRY_PAUSE_MS = 10;
// The least a readiness question waits for its answer, whatever little is
// left of the time-out: a service that answers at once keeps its rounds
// whole on a busy machine, and one that has stopped answering holds the
// wait this much past the time-out at most.
constexpr std::uint32_t LEAST_ANSWER_MS = 250;
// How often the wait for the reply looks whether the service is still there.
constexpr std::uint32_t REPLY_POLL_MS = 250;
constexpr std::uintptr_t STATUS_LOADING = 0;
constexpr std::uintptr_t STATUS_SECOND = 1;
constexpr std::uintptr_t STATUS_READY = 401;
constexpr std::uintptr_t FIELD_PROBE = 411;

struct WaitTime {
  std::uint32_t remaining;
  std::uint32_t start;
};

// Unsigned arithmetic keeps a wrap of the tick count harmless.
void pause_and_charge(WaitTime& time) {
  os::sleep_ms(RETRY_PAUSE_MS);
  const std::uint32_t now = os::tick_count();
  const std::uint32_t elapsed = now - time.start;
  time.remaining = elapsed > time.remaining ? 0 : time.remaining - elapsed;
  time.start = now;
}

std::int32_t status_query(os::WindowHandle window, std::uintptr_t wparam,
                          std::intptr_t lparam = 0) {
  return static_cast<std::int32_t>(os::send_message(window, os::WM_USER_CODE, wparam, lparam));
}

// The time left of the wait, as the next pause would charge it.
std::uint32_t time_left(const WaitTime& time) {
  const std::uint32_t elapsed = os::tick_count() - time.start;
  return elapsed >= time.remaining ? 0 : time.remaining - elapsed;
}

// A readiness question, answered within the time left: a service that has
// stopped answering cannot hold the wait past its time-out. False when no
// answer came in time.
bool timed_status(os::WindowHandle window, std::uintptr_t wparam, const WaitTime& time,
                  std::int32_t& answer) {
  const std::uint32_t bound = std::max(time_left(time), LEAST_ANSWER_MS);
  std::intptr_t result = 0;
  if (!os::send_message_within(window, os::WM_USER_CODE, wparam, 0, bound, result)) return false;
  answer = static_cast<std::int32_t>(result);
  return true;
}

// A question left unanswered counts as not ready.
bool service_ready(os::WindowHandle window, const WaitTime& time) {
  std::int32_t loading = 0, second = 0, ready = 0;
  if (!timed_status(window, STATUS_LOADING, time, loading) ||
      !timed_status(window, STATUS_SECOND, time, second)) {
    return false;
  }
  if (loading < 1) return true;
  return timed_status(window, STATUS_READY, time, ready) && ready != 0;
}

int send_payload(const ServiceLink& link, std::uint32_t code,
                 const std::vector<unsigned char>& payload) {
  const std::intptr_t result =
      os::send_copy_data(link.service_window, link.reply_window, code, payload.data(),
                         static_cast<std::uint32_t>(payload.size()));
  // Any other answer, 2 included, is a refusal.
  return result == 1 ? 1 : 0;
}

// Once the watchdog has ended the wait, this thread writes and sends
// nothing more: it waits for the end.
void stop_if_ended(ServiceLink& link) {
  if (link.reply != nullptr && link.reply->stage.load() == ReplyStage::ENDING) {
    link.deadline.wait_for_end();
  }
}

// In the vfl field order: the columns the answers add come in that order.
// Once the watchdog has ended the wait, no further probe is sent.
void send_field_probes(Options& options, ServiceLink& link) {
  for (int kind : vfl_probe_kinds) {
    const bool available = status_query(link.service_window, FIELD_PROBE, kind) != 0;
    stop_if_ended(link);
    apply_field_probe(options, kind, available);
  }
}

bool reply_handled(const ServiceLink& link) { return link.reply != nullptr && link.reply->handled; }

// The reply window's messages go to the reply's handler; the deadline's
// watchdog then looks whether a list's handling has ended.
bool link_copy_data(void* context, const os::CopyData& message) {
  ServiceLink& link = *static_cast<ServiceLink*>(context);
  const bool taken = reply_window_proc(link.reply, message);
  link.deadline.notice_reply();
  return taken;
}

// At the deadline, the list handled and the query's send not returned:
// the service is holding the send, and the run ends as it would once the
// send returned.
void end_completed_run(void* context) {
  ReplyTarget& target = *static_cast<ReplyTarget*>(context);
  finish_output(target.out);
  report_broken_list(target);
  os::exit_process(static_cast<std::uint32_t>(completed_run_code(target)));
}

// An error of the wait ends the run, unless the watchdog has ended it
// first; an error found while a list is handled is that list's.
[[noreturn]] void end_wait(ServiceLink& link, FatalError code) {
  if (link.reply != nullptr && !begin_ending(link.reply->stage)) stop_if_ended(link);
  fatal_exit(code);
}

// The service may send its list from inside the query's handling and end
// before the send returns: a list handled by then answers the query,
// whatever the send says, and no other query follows.
bool answered(const ServiceLink& link, int sent) { return sent == 1 || reply_handled(link); }

bool send_query(const Options& options, ServiceLink& link) {
  if ((options.ipc_versions & 2) != 0 && answered(link, send_query_v2(options, link))) {
    return true;
  }
  stop_if_ended(link);
  return (options.ipc_versions & 1) != 0 && answered(link, send_query_v1(options, link));
}

// The service's reply is a sent message, handled inside the peek; a window
// found gone after a peek that found nothing has left without replying. A
// failed retrieval ends the wait too: it is an error only while no list was
// handled.
void wait_for_reply(ServiceLink& link) {
  for (;;) {
    if (!os::peek_message()) {
      if (reply_handled(link)) return;
      stop_if_ended(link);
      if (!os::window_exists(link.service_window)) end_wait(link, ERROR_SERVICE_CLOSED);
      const std::uint32_t wait = link.deadline.next_wait(REPLY_POLL_MS);
      if (wait == 0) end_wait(link, ERROR_NO_REPLY);
      os::wait_message(wait);
      continue;
    }
    const int result = os::get_and_dispatch_message();
    if (result == 0) return;
    if (result < 0) {
      if (!reply_handled(link)) end_wait(link, ERROR_NO_REPLY);
      return;
    }
  }
}

}  // namespace

int send_query_v1(const Options& options, const ServiceLink& link) {
  return send_payload(link, QUERY_V1, build_query_v1(options, link.reply_window));
}

int send_query_v2(const Options& options, const ServiceLink& link) {
  return send_payload(link, QUERY_V2, build_query_v2(options, link.reply_window));
}

ServiceLink::~ServiceLink() {
  if (user32_module != 0) os::free_library(user32_module);
}

os::WindowHandle create_reply_window(ServiceLink& link, ReplyTarget& target) {
  if (!os::window_class_registered(REPLY_CLASS) && !os::register_window_class(REPLY_CLASS)) {
    fatal_exit(ERROR_REGISTER_CLASS);
  }
  link.reply = &target;
  os::set_copy_data_handler(link_copy_data, &link);
  const os::WindowHandle window = os::create_window(REPLY_CLASS);
  if (window == 0) fatal_exit(ERROR_CREATE_WINDOW);
  link.reply_window = window;
  // A service at a lower privilege level may only answer through the filter;
  // systems without the function need none.
  link.user32_module = os::load_library_ansi("user32.dll");
  if (link.user32_module != 0) os::allow_copy_data(link.user32_module, window);
  return window;
}

os::WindowHandle find_service_window(const Options& options) {
  char16_t class_name[TEXT_FIELD_UNITS] = {};
  append_bounded(class_name, TEXT_FIELD_UNITS, u"VELMORA_TASKBAR_NOTIFICATION");
  if (options.instance[0] != 0) {
    append_bounded(class_name, TEXT_FIELD_UNITS, u"_(");
    append_bounded(class_name, TEXT_FIELD_UNITS, options.instance);
    append_bounded(class_name, TEXT_FIELD_UNITS, u")");
  }
  return os::find_window(class_name);
}

void connect_and_query(Options& options, ServiceLink& link) {
  WaitTime time{options.timeout, os::tick_count()};
  bool probes_done = false;
  for (;;) {
    link.service_window = find_service_window(options);
    if (link.service_window == 0) {
      if (time.remaining == 0) end_wait(link, ERROR_WINDOW_NOT_FOUND);
      pause_and_charge(time);
      continue;
    }
    // Loading is charged like every other wait, so the time-out bounds it;
    // once used up, the last attempt sends without asking.
    if (time.remaining != 0 && !service_ready(link.service_window, time)) {
      pause_and_charge(time);
      continue;
    }
    // From here on the service is asked for the run's own answers: the
    // reply's deadline bounds the probes as it bounds the query.
    arm_reply_deadline(options, link);
    if (!probes_done) {
      if (format_info(options.output_format).vfl_probes) send_field_probes(options, link);
      probes_done = true;
    }
    if (send_query(options, link)) return;
    stop_if_ended(link);
    if (time.remaining == 0) end_wait(link, ERROR_SEND_IPC);
    pause_and_charge(time);
  }
}

void arm_reply_deadline(const Options& options, ServiceLink& link) {
  if (link.reply != nullptr) {
    link.deadline.arm(link.reply->stage, options.reply_timeout,
                      CompletedEnd{end_completed_run, link.reply});
  }
}

void run_message_loop(ServiceLink& link) {
  wait_for_reply(link);
  link.deadline.disarm();
}

}  // namespace qz
