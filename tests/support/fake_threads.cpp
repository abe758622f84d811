// Threads of the test double are real threads; every Monitor shares one
// mutex and one condition, which is correct (a wait may return unwoken)
// and enough for tests. The mutex knows which thread holds it and for
// which monitor: a thread that leaves or waits on a monitor it has not
// entered ends the test program at once, where the system's lock would let
// the race pass unnoticed or hang.
//
// A timed wait runs on the virtual clock: it returns when the clock is
// moved on (or the monitor is woken), so the clock is moved under the same
// mutex. A started thread that calls exit_process ends there, as the
// process would; joining it throws the same ExitCalled on the joiner,
// which the process's end would not have let go on either.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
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

// How the started threads ended, by handle, until they are joined: with
// the code of the exit_process they called, or by returning. Guarded by
// endings_mutex; endings_changed is told of every thread that ends.
std::mutex endings_mutex;
std::condition_variable endings_changed;
std::map<os::Handle, std::optional<std::uint32_t>> endings;
std::size_t threads_unjoined = 0;

void record_ending(os::Handle handle, std::optional<std::uint32_t> exit) {
  {
    const std::lock_guard<std::mutex> lock(endings_mutex);
    endings[handle] = exit;
  }
  endings_changed.notify_all();
}

// Waits until done() holds under endings_mutex, for at most ten real
// seconds, so that a thread that never ends fails the test.
template <typename Done>
bool await_endings(Done done) {
  std::unique_lock<std::mutex> lock(endings_mutex);
  return endings_changed.wait_for(lock, std::chrono::seconds(10), done);
}

}  // namespace

namespace fake {

void advance_clock(std::uint32_t ms) {
  {
    const std::lock_guard<std::mutex> lock(monitor_mutex());
    state().ticks += ms;
  }
  monitor_condition().notify_all();
}

std::vector<std::uint32_t> timed_waits() {
  const std::lock_guard<std::mutex> lock(monitor_mutex());
  return state().timed_waits;
}

bool await_untimed_waits(std::size_t count) {
  std::unique_lock<std::mutex> lock(monitor_mutex());
  return monitor_condition().wait_for(lock, std::chrono::seconds(10),
                                      [count] { return state().untimed_waits >= count; });
}

bool await_timed_waits(std::size_t count) {
  std::unique_lock<std::mutex> lock(monitor_mutex());
  return monitor_condition().wait_for(lock, std::chrono::seconds(10),
                                      [count] { return state().timed_waits.size() >= count; });
}

bool await_thread_exit() {
  return await_endings([] {
    for (const auto& [handle, exit] : endings) {
      if (exit) return true;
    }
    return false;
  });
}

bool await_threads_ended() {
  return await_endings([] { return endings.size() == threads_unjoined; });
}

}  // namespace fake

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
  {
    const std::lock_guard<std::mutex> lock(endings_mutex);
    ++threads_unjoined;
  }
  threads().emplace(handle, std::thread([entry, context, handle] {
                      std::optional<std::uint32_t> exit;
                      try {
                        entry(context);
                      } catch (const fake::ExitCalled& called) {
                        exit = called.code;
                      }
                      record_ending(handle, exit);
                    }));
  return handle;
}

void join_thread(Handle thread) {
  auto found = threads().find(thread);
  if (found == threads().end()) return;
  found->second.join();
  threads().erase(found);
  std::optional<std::uint32_t> exit;
  {
    const std::lock_guard<std::mutex> lock(endings_mutex);
    exit = endings[thread];
    endings.erase(thread);
    --threads_unjoined;
  }
  if (exit) throw fake::ExitCalled{*exit};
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
  ++fake::state().untimed_waits;
  // For await_untimed_waits, as in monitor_wait_for.
  monitor_condition().notify_all();
  release();
  monitor_condition().wait(monitor_mutex());
  hold(monitor);
}

void monitor_wait_for(Monitor& monitor, std::uint32_t timeout_ms) {
  require_held(monitor, "waited on");
  fake::state().timed_waits.push_back(timeout_ms);
  // For await_timed_waits; any other waiter takes it as a wait returning unwoken.
  monitor_condition().notify_all();
  release();
  monitor_condition().wait(monitor_mutex());
  hold(monitor);
}

void monitor_wake_all(Monitor&) { monitor_condition().notify_all(); }

}  // namespace os
