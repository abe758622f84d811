// Sending a run-count message: the answer is the result of the send itself.
#include "service/run_count.h"

#include "model/fatal.h"
#include "platform/os.h"
#include "service/service_window.h"
#include "sinks/console_text.h"
#include "wire/run_count_message.h"

namespace qz {

void send_run_count_message(const Options& options, ServiceLink& link, ConsoleState& console,
                            const RunCountMessage& message) {
  link.service_window = find_service_window(options);
  if (link.service_window == 0) fatal_exit(ERROR_WINDOW_NOT_FOUND);
  // No reply window: the answer is the result of the send itself.
  const std::intptr_t answer =
      os::send_copy_data(link.service_window, 0, message.code, message.payload.data(),
                         static_cast<std::uint32_t>(message.payload.size()));
  // A service that ended while it handled the message gave no answer: its 0
  // is neither a count nor a change made, and must not pass for either.
  if (answer == 0 && !os::window_exists(link.service_window)) fatal_exit(ERROR_SERVICE_CLOSED);
  if (message.code != RUN_COUNT_GET) return;
  write_unsigned(console, static_cast<std::uint32_t>(answer));
}

}  // namespace qz
