// Threads that share out the parts of one task at a time with the thread
// that sets it, or run them while that thread does work of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/os.h"

namespace qz {

class WorkCrew {
 public:
  using Task = std::function<void(std::uint32_t part)>;

  // Starts up to `helpers` threads: fewer when the system cannot start
  // them, and then the calling thread does their share.
  explicit WorkCrew(int helpers);
  ~WorkCrew();
  WorkCrew(const WorkCrew&) = delete;
  WorkCrew& operator=(const WorkCrew&) = delete;

  // The helpers that started and the calling thread.
  std::uint32_t threads() const { return static_cast<std::uint32_t>(helpers_.size()) + 1; }

  // Runs task(part) once for every part in [0, parts), on the helpers and
  // the calling thread, and returns once every part is done. The parts
  // must not allocate or reach the system, but for waiting on a monitor.
  void run(std::uint32_t parts, const Task& task);

  // As run, but the calling thread first runs own_work while the helpers
  // take the parts, and only then takes those left. With no helper it runs
  // nothing and returns false, as own_work may wait on the parts. Should
  // own_work throw, the parts not yet taken are dropped and the exception
  // leaves once every part taken is done: own_work must, however it ends,
  // leave the parts able to end.
  bool run_beside(std::uint32_t parts, const Task& task, const std::function<void()>& own_work);

 private:
  // Withdraws the task when the calling thread leaves it, however it does.
  class Setting;

  static void helper_main(void* context);
  void help();
  void set(std::uint32_t parts, const Task& task);
  // Runs parts of the current task until none is left.
  void work(const Task& task);
  // Drops the parts not yet taken and waits for the helpers to leave.
  void withdraw();

  // The monitor guards task_, task_number_, helping_ and stopping_; a part
  // is taken by counting next_ up, without it.
  os::Monitor monitor_;
  std::vector<os::Handle> helpers_;
  const Task* task_ = nullptr;     // while a task is set
  std::uint32_t task_number_ = 0;  // counts the tasks set
  std::uint32_t helping_ = 0;      // helpers that joined the current task and have not left it
  std::atomic<std::uint32_t> next_{0};
  std::uint32_t parts_ = 0;
  bool stopping_ = false;
};

}  // namespace qz
