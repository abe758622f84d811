// Threads of the test double are real threads; every Monitor shares one
// mutex and one condition, which is correct (a wait may return unwoken)
// and enough for tests.
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "fake_os.h"

namespace {

std::mutex& monitor_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable_any& monitor_condition() {
  static std::condition_variable_any condition;
  return condition;
}

// Started threads by handle; only the main thread starts and joins them.
std::map<os::Handle, std::thread>& threads() {
  static std::map<os::Handle, std::thread> running;
  return running;
}

}  // namespace

namespace os {

std::uint32_t processor_count() { return fake::state().processors; }

Handle start_thread(ThreadEntry entry, void* context) {
  auto& s = fake::state();
  if (s.thread_starts_failing > 0) {
    --s.thread_starts_failing;
    return INVALID_HANDLE;
  }
  const Handle handle = s.next_handle++;
  ++s.threads_started;
  threads().emplace(handle, std::thread(entry, context));
  return handle;
}

void join_thread(Handle thread) {
  auto found = threads().find(thread);
  if (found == threads().end()) return;
  found->second.join();
  threads().erase(found);
}

void monitor_enter(Monitor&) { monitor_mutex().lock(); }
void monitor_leave(Monitor&) { monitor_mutex().unlock(); }
void monitor_wait(Monitor&) { monitor_condition().wait(monitor_mutex()); }
void monitor_wake_all(Monitor&) { monitor_condition().notify_all(); }

}  // namespace os
