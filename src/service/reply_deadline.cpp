// The watchdog of the reply's deadline. It waits in its monitor for the
// time left, not polling; the run's thread wakes it to stop it, and after
// each message to the reply window, for the end of a list's handling. The
// stage decides who acts: the reply handler and the watchdog each move it
// out of WAITING (or HANDLED), and only the one that did goes on.
#include "service/reply_deadline.h"

#include <algorithm>

#include "model/fatal.h"

namespace qz {

void ReplyDeadline::arm(std::atomic<ReplyStage>& stage, std::uint32_t bound_ms,
                        CompletedEnd completed) {
  if (armed() || bound_ms == 0) return;
  stage_ = &stage;
  completed_ = completed;
  start_ = os::tick_count();
  bound_ = bound_ms;
  stopping_ = false;
  thread_ = os::start_thread(watch_main, this);
}

// Unsigned arithmetic keeps a wrap of the tick count harmless.
std::uint32_t ReplyDeadline::next_wait(std::uint32_t most) const {
  if (!armed() || watched()) return most;
  const std::uint32_t elapsed = os::tick_count() - start_;
  if (elapsed >= bound_) return 0;
  return std::min(bound_ - elapsed, most);
}

void ReplyDeadline::notice_reply() {
  if (!watched()) return;
  os::monitor_enter(monitor_);
  os::monitor_wake_all(monitor_);
  os::monitor_leave(monitor_);
}

void ReplyDeadline::disarm() {
  if (watched()) {
    os::monitor_enter(monitor_);
    stopping_ = true;
    os::monitor_wake_all(monitor_);
    os::monitor_leave(monitor_);
    const os::Handle thread = thread_;
    thread_ = os::INVALID_HANDLE;
    os::join_thread(thread);
  }
  bound_ = 0;
}

void ReplyDeadline::wait_for_end() {
  // The watchdog read the fields for the last time before it claimed the
  // end, which this thread has seen.
  const os::Handle thread = thread_;
  thread_ = os::INVALID_HANDLE;
  bound_ = 0;
  // The watchdog's exit ends this thread inside the join; a join that
  // returned would have found it ended without ending the process.
  if (thread != os::INVALID_HANDLE) os::join_thread(thread);
  os::exit_process(ERROR_NO_REPLY);
}

void ReplyDeadline::watch_main(void* context) { static_cast<ReplyDeadline*>(context)->watch(); }

// The tick count is read afresh after every wait, which may end early.
// The stage is read inside the monitor, and the run's thread wakes it
// after changing the stage, so the end of a handling is never missed.
void ReplyDeadline::watch() {
  ReplyStage claimed = ReplyStage::ENDING;  // ENDING: the watchdog ends nothing
  os::monitor_enter(monitor_);
  while (!stopping_) {
    const ReplyStage now = stage_->load();
    if (now == ReplyStage::ENDING) break;
    if (now == ReplyStage::HANDLING) {
      os::monitor_wait(monitor_);
      continue;
    }
    const std::uint32_t elapsed = os::tick_count() - start_;
    if (elapsed < bound_) {
      os::monitor_wait_for(monitor_, bound_ - elapsed);
    } else if (begin_ending(*stage_, now)) {
      claimed = now;
      break;
    }
  }
  os::monitor_leave(monitor_);
  // No list is being written, and none will be: the run's thread cannot
  // touch the output now, so the end may flush it from here.
  if (claimed == ReplyStage::WAITING) fatal_exit(ERROR_NO_REPLY);
  if (claimed == ReplyStage::HANDLED) completed_.end(completed_.context);
}

}  // namespace qz
