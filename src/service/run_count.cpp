// Sending a run-count message: the answer is the result of the send itself.
#include "service/run_count.h"

#include "model/fatal.h"
#include "model/run_state.h"
#include "platform/os.h"
#include "service/service_window.h"
#include "sinks/console_text.h"
#include "wire/run_count_message.h"

namespace qz {

void send_run_count_message(const Options& options, RunState& state,
                            const RunCountMessage& message) {
  state.service_window = find_service_window(options);
  if (state.service_window == 0) fatal_exit(ERROR_WINDOW_NOT_FOUND);
  // No reply window: the answer is the result of the send itself.
  const std::intptr_t answer =
      os::send_copy_data(state.service_window, 0, message.code, message.payload.data(),
                         static_cast<std::uint32_t>(message.payload.size()));
  if (message.code != RUN_COUNT_GET) return;
  write_unsigned(state, static_cast<std::uint32_t>(answer));
}

}  // namespace qz
