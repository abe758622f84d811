// Threads of the test double are real threads; every Monitor shares one
// mutex and one condition, which is correct (a wait may return unwoken)
// and enough for tests. The mutex knows which thread holds it and for
// which monitor: a thread that leaves or waits on a monitor it has not
// entered ends the test program at once, where the system's lock would let
// the race pass unnoticed or hang.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "fake_os.h"

namespace {

std::mutex& monitor_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Written by the holder alone; read by any thread to check it is the one.
struct Holder {
  std::atomic<std::thread::id> thread{};
  std::atomic<const os::Monitor*> monitor{nullptr};
};

Holder& holder() {
  static Holder held;
  return held;
}

void hold(const os::Monitor& monitor) {
  holder().thread.store(std::this_thread::get_id());
  holder().monitor.store(&monitor);
}

void release() {
  holder().thread.store(std::thread::id{});
  holder().monitor.store(nullptr);
}

void require_held(const os::Monitor& monitor, const char* action) {
  if (holder().thread.load() == std::this_thread::get_id() && holder().monitor.load() == &monitor) {
    return;
  }
  std::fprintf(stderr, "test double: a thread %s a monitor it had not entered\n", action);
  std::abort();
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

void monitor_enter(Monitor& monitor) {
  monitor_mutex().lock();
  hold(monitor);
}

void monitor_leave(Monitor& monitor) {
  require_held(monitor, "left");
  release();
  monitor_mutex().unlock();
}

void monitor_wait(Monitor& monitor) {
  require_held(monitor, "waited on");
  release();
  monitor_condition().wait(monitor_mutex());
  hold(monitor);
}

void monitor_wake_all(Monitor&) { monitor_condition().notify_all(); }

}  // namespace os
