/*
 * Shares the numbered parts of a task between the calling thread and a set of helper threads. Each
 * thread claims the next number under one monitor, runs the part outside it, then counts it as
 * done; the caller returns once all parts are counted. Helpers sleep between runs until the
 * destructor stops and joins them.
 */
#include "service/work_crew.h"

namespace qz {

WorkCrew::WorkCrew(int helpers) {
  if (helpers <= 0) return;
  helpers_.reserve(static_cast<std::size_t>(helpers));
  for (int i = 0; i < helpers; ++i) {
    // A thread that fails to start is left out; run still completes, as the caller takes parts
    // too.
    const os::Handle thread = os::start_thread(helper_main, this);
    if (thread != os::INVALID_HANDLE) helpers_.push_back(thread);
  }
}

WorkCrew::~WorkCrew() {
  os::monitor_enter(monitor_);
  stopping_ = true;
  os::monitor_wake_all(monitor_);
  os::monitor_leave(monitor_);
  for (os::Handle thread : helpers_) os::join_thread(thread);
}

void WorkCrew::run(std::uint32_t parts, const std::function<void(std::uint32_t)>& task) {
  os::monitor_enter(monitor_);
  // Only the address is kept, which suffices because run doesn't return before the last part is
  // done.
  task_ = &task;
  parts_ = parts;
  next_ = 0;
  done_ = 0;
  os::monitor_wake_all(monitor_);
  os::monitor_leave(monitor_);
  std::uint32_t part = 0;
  while (take(part)) {
    task(part);
    finished();
  }
  os::monitor_enter(monitor_);
  while (done_ < parts_) os::monitor_wait(monitor_);
  task_ = nullptr;
  os::monitor_leave(monitor_);
}

void WorkCrew::helper_main(void* context) { static_cast<WorkCrew*>(context)->help(); }

void WorkCrew::help() {
  for (;;) {
    os::monitor_enter(monitor_);
    while (!stopping_ && next_ >= parts_) os::monitor_wait(monitor_);
    if (stopping_) {
      os::monitor_leave(monitor_);
      return;
    }
    const std::uint32_t part = next_++;
    // Fetched while the monitor is held; the claimed part isn't counted yet, so run can't return
    // and end the task's life.
    const std::function<void(std::uint32_t)>& task = *task_;
    os::monitor_leave(monitor_);
    task(part);
    finished();
  }
}

bool WorkCrew::take(std::uint32_t& part) {
  os::monitor_enter(monitor_);
  const bool any = next_ < parts_;
  if (any) part = next_++;
  os::monitor_leave(monitor_);
  return any;
}

void WorkCrew::finished() {
  os::monitor_enter(monitor_);
  // Wakes all, because idle helpers wait on the same monitor as the caller.
  if (++done_ == parts_) os::monitor_wake_all(monitor_);
  os::monitor_leave(monitor_);
}

}  // namespace qz
