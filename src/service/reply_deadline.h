// The bound on the wait for the reply: a watchdog thread that ends the run
// at the deadline, wherever the run's own thread is by then: inside the
// query's send to a service that never returns, inside the system's
// delivery of a list that cannot arrive. With no list handled by then it
// ends with fatal error 12; with the list handled, and the send still not
// returned, as the run would have ended (its output finished, its own exit
// code). While a list is being handled it waits for the handling to end.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os.h"
#include "writers/reply.h"

namespace qz {

// Ends a run whose list was handled, as the run would have ended: called
// with `context` from the watchdog's thread, and not expected to return.
struct CompletedEnd {
  void (*end)(void* context);
  void* context;
};

class ReplyDeadline {
 public:
  ReplyDeadline() = default;
  ~ReplyDeadline() { disarm(); }
  ReplyDeadline(const ReplyDeadline&) = delete;
  ReplyDeadline& operator=(const ReplyDeadline&) = delete;

  // The deadline is `bound_ms` milliseconds from now (0: there is none, and
  // no thread); once armed, it stays until disarmed. At the deadline the
  // watchdog claims `stage` for the end and ends the run: with error 12,
  // or by `completed` once a list was handled. Should its thread not start,
  // the run's own thread keeps the deadline between its waits (next_wait),
  // though not inside a send.
  void arm(std::atomic<ReplyStage>& stage, std::uint32_t bound_ms, CompletedEnd completed);
  bool armed() const { return bound_ != 0; }
  bool watched() const { return thread_ != os::INVALID_HANDLE; }
  // The longest the run's own thread may wait for a message, at most
  // `most`: less when it keeps the deadline itself, 0 once that has passed.
  std::uint32_t next_wait(std::uint32_t most) const;
  // For the run's thread after each message to the reply window: the
  // watchdog, waiting untimed while a list is handled, looks at the stage
  // again.
  void notice_reply();
  // No deadline any more; returns once the watchdog's thread has ended.
  void disarm();
  // For the run's thread once the watchdog has claimed the end: writes
  // nothing and waits for the watchdog to end the process.
  [[noreturn]] void wait_for_end();

 private:
  static void watch_main(void* context);
  void watch();

  // The watchdog waits in the monitor, which guards stopping_; the other
  // fields are set before its thread starts and not changed while it runs.
  os::Monitor monitor_;
  os::Handle thread_ = os::INVALID_HANDLE;
  std::atomic<ReplyStage>* stage_ = nullptr;
  CompletedEnd completed_{};
  std::uint32_t start_ = 0;
  std::uint32_t bound_ = 0;
  bool stopping_ = false;
};

}  // namespace qz
