// Sending a run-count message to the service.
#pragma once

namespace qz {

struct ConsoleState;
struct Options;
struct RunCountMessage;
struct ServiceLink;

// Finds the service at once (fatal error 8) and sends; the get form writes
// the answer to the console. A service gone by the end of the send is
// fatal error 11.
void send_run_count_message(const Options& options, ServiceLink& link, ConsoleState& console,
                            const RunCountMessage& message);

}  // namespace qz
