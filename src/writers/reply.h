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

// The exit code of -has-results when nothing matched: an answer, not an
// error, so no message goes with it.
inline constexpr int EXIT_NOTHING_FOUND = 13;

// How the wait for a result list goes, and how it ends, decided once: a
// list is being handled (the reply's deadline waits for it), a list was
// handled (the output is complete but for its flush, and the run may end
// as it would once the query's send returns), or the wait ends with an
// error and no list is written any more. The reply handler and the
// watchdog of the deadline, which runs on a thread of its own, each claim
// the stage before they act, so only one of them does.
enum class ReplyStage : std::uint32_t { WAITING, HANDLING, HANDLED, ENDING };

// Moves the stage from WAITING or HANDLED to HANDLING; true when a list
// may be written now, also when one already is.
bool begin_handling(std::atomic<ReplyStage>& stage);
// Moves the stage from `from` to ENDING; false when it had left `from`.
bool begin_ending(std::atomic<ReplyStage>& stage, ReplyStage from = ReplyStage::WAITING);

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
  // A list broke its layout where the run read it (its header, a record,
  // a value or a text not whole within the message): what was written is
  // what lay within, and the run ends with fatal error 14.
  std::atomic<bool> broken{false};
};

// The os::CopyDataHandler of the reply window; context is a ReplyTarget.
bool reply_window_proc(void* context, const os::CopyData& message);

// The exit code of a run whose list was handled: 0, EXIT_NOTHING_FOUND, or
// ERROR_REPLY_MALFORMED for a broken list.
int completed_run_code(const ReplyTarget& target);
// Ends a run whose list was handled, once its output is finished: fatal
// error 14 for a broken list, else nothing (the caller goes on to its end).
void report_broken_list(const ReplyTarget& target);

// The output's end: the export file closed, standard output flushed.
void finish_output(Output& out);

}  // namespace qz
