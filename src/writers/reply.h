// The reply window's handling of result lists: which writer a list goes to.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os.h"

namespace qz {

struct Options;
struct Output;

inline constexpr std::uint32_t REPLY_LIST_V1 = 0;
inline constexpr std::uint32_t REPLY_LIST_V2 = 1;

// How the wait for a result list ends, decided once: a list begins to be
// handled (from then on the reply's deadline no longer applies), or the
// wait ends with an error and no list is written any more. The reply
// handler and the watchdog of the deadline, which runs on a thread of its
// own, each claim the stage before they act, so only one of them does.
enum class ReplyStage : std::uint32_t { WAITING, HANDLING, ENDING };

// Moves the stage from WAITING to HANDLING; true when a list may be
// written now, also when one already was.
bool begin_handling(std::atomic<ReplyStage>& stage);
// Moves the stage from WAITING to ENDING; false when it had left WAITING.
bool begin_ending(std::atomic<ReplyStage>& stage);

// What a reply is written with: the options, read as they are when the
// reply comes, and what the writers write to; how the wait for it ends;
// and whether a result list was handled, after which the run's output is
// complete.
struct ReplyTarget {
  const Options& options;
  Output& out;
  std::atomic<ReplyStage> stage{ReplyStage::WAITING};
  bool handled = false;
  // For -has-results: the list held at least one result.
  bool found = false;
};

// The os::CopyDataHandler of the reply window; context is a ReplyTarget.
bool reply_window_proc(void* context, const os::CopyData& message);

}  // namespace qz
