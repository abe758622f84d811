// Sending a run-count message to the service.
#pragma once

namespace qz {

struct Options;
struct RunCountMessage;
struct RunState;

// Finds the service at once (fatal error 8) and sends; the get form writes
// the answer.
void send_run_count_message(const Options& options, RunState& state,
                            const RunCountMessage& message);

}  // namespace qz
