// Threads that share out the parts of one task at a time with the thread
// that sets it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/os.h"

namespace qz {

class WorkCrew {
 public:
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
  // must not allocate or reach the system.
  void run(std::uint32_t parts, const std::function<void(std::uint32_t)>& task);

 private:
  static void helper_main(void* context);
  void help();
  // Runs parts of the current task until none is left.
  void work(const std::function<void(std::uint32_t)>& task);

  // The monitor guards task_, task_number_, helping_ and stopping_; a part
  // is taken by counting next_ up, without it.
  os::Monitor monitor_;
  std::vector<os::Handle> helpers_;
  const std::function<void(std::uint32_t)>* task_ = nullptr;  // while run() lasts
  std::uint32_t task_number_ = 0;                             // counts the tasks set
  std::uint32_t helping_ = 0;  // helpers that joined the current task and have not left it
  std::atomic<std::uint32_t> next_{0};
  std::uint32_t parts_ = 0;
  bool stopping_ = false;
};

}  // namespace qz
