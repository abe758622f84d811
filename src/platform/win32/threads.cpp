// Threads, the processor count and the monitor: slim locks and condition
// variables, which wait in the process without asking the system's server.
#include <windows.h>
// After windows.h, whose types it uses.
#include <process.h>

#include <new>

#include "platform/os.h"

namespace os {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "a Monitor holds one of each");

PSRWLOCK lock_of(Monitor& monitor) { return reinterpret_cast<PSRWLOCK>(&monitor.lock); }
PCONDITION_VARIABLE condition_of(Monitor& monitor) {
  return reinterpret_cast<PCONDITION_VARIABLE>(&monitor.condition);
}

struct ThreadStart {
  ThreadEntry entry;
  void* context;
};

unsigned __stdcall thread_main(void* argument) {
  const ThreadStart start = *static_cast<ThreadStart*>(argument);
  delete static_cast<ThreadStart*>(argument);
  start.entry(start.context);
  return 0;
}

// Workers format rows on the stack's small buffers.
constexpr unsigned STACK_RESERVE = 256 * 1024;

}  // namespace

std::uint32_t processor_count() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

Handle start_thread(ThreadEntry entry, void* context) {
  auto* start = new (std::nothrow) ThreadStart{entry, context};
  if (start == nullptr) return INVALID_HANDLE;
  const std::uintptr_t thread = _beginthreadex(nullptr, STACK_RESERVE, thread_main, start,
                                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) {
    delete start;
    return INVALID_HANDLE;
  }
  return static_cast<Handle>(thread);
}

void join_thread(Handle thread) {
  const HANDLE handle = reinterpret_cast<HANDLE>(thread);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
}

void monitor_enter(Monitor& monitor) { AcquireSRWLockExclusive(lock_of(monitor)); }
void monitor_leave(Monitor& monitor) { ReleaseSRWLockExclusive(lock_of(monitor)); }
void monitor_wait(Monitor& monitor) {
  SleepConditionVariableSRW(condition_of(monitor), lock_of(monitor), INFINITE, 0);
}
void monitor_wait_for(Monitor& monitor, std::uint32_t timeout_ms) {
  SleepConditionVariableSRW(condition_of(monitor), lock_of(monitor), timeout_ms, 0);
}
void monitor_wake_all(Monitor& monitor) { WakeAllConditionVariable(condition_of(monitor)); }

}  // namespace os
