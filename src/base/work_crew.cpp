// A task is set and withdrawn under the monitor; its parts are taken by
// counting up, so that taking one waits for no other thread.
#include "base/work_crew.h"

namespace qz {

class WorkCrew::Setting {
 public:
  Setting(WorkCrew& crew, std::uint32_t parts, const Task& task) : crew_(crew) {
    crew_.set(parts, task);
  }
  ~Setting() { crew_.withdraw(); }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

 private:
  WorkCrew& crew_;
};

WorkCrew::WorkCrew(int helpers) {
  if (helpers <= 0) return;
  helpers_.reserve(static_cast<std::size_t>(helpers));
  for (int i = 0; i < helpers; ++i) {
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

void WorkCrew::run(std::uint32_t parts, const Task& task) {
  const Setting setting(*this, parts, task);
  work(task);
}

bool WorkCrew::run_beside(std::uint32_t parts, const Task& task,
                          const std::function<void()>& own_work) {
  if (helpers_.empty()) return false;
  const Setting setting(*this, parts, task);
  own_work();
  work(task);
  return true;
}

void WorkCrew::set(std::uint32_t parts, const Task& task) {
  os::monitor_enter(monitor_);
  task_ = &task;
  ++task_number_;
  parts_ = parts;
  next_.store(0, std::memory_order_relaxed);
  os::monitor_wake_all(monitor_);
  os::monitor_leave(monitor_);
}

void WorkCrew::work(const Task& task) {
  for (;;) {
    const std::uint32_t part = next_.fetch_add(1, std::memory_order_relaxed);
    if (part >= parts_) return;
    task(part);
  }
}

void WorkCrew::withdraw() {
  // Past parts_, no part is left to take; when the calling thread has
  // worked through them all, that is so already.
  next_.store(parts_, std::memory_order_relaxed);
  // No helper may join once the task is withdrawn, and each that joined
  // leaves once it finds no part left, with its last part done.
  os::monitor_enter(monitor_);
  task_ = nullptr;
  while (helping_ != 0) os::monitor_wait(monitor_);
  os::monitor_leave(monitor_);
}

void WorkCrew::helper_main(void* context) { static_cast<WorkCrew*>(context)->help(); }

void WorkCrew::help() {
  std::uint32_t joined = 0;  // the number of the last task this helper joined
  for (;;) {
    os::monitor_enter(monitor_);
    while (!stopping_ && (task_ == nullptr || task_number_ == joined)) os::monitor_wait(monitor_);
    if (stopping_) {
      os::monitor_leave(monitor_);
      return;
    }
    joined = task_number_;
    ++helping_;
    const Task& task = *task_;
    os::monitor_leave(monitor_);
    work(task);
    os::monitor_enter(monitor_);
    if (--helping_ == 0) os::monitor_wake_all(monitor_);
    os::monitor_leave(monitor_);
  }
}

}  // namespace qz
