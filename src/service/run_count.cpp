#include "service/run_count.h"

#include <cstring>
#include <string>

#include "app/options.h"
#include "cmdline/fatal.h"
#include "output/console_text.h"
#include "platform/os.h"
#include "service/service_window.h"
#include "service/wire_bytes.h"

namespace qz {

namespace {

struct RunCountCommand {
  const char16_t* pattern;
  std::uint32_t code;
};

// Tested in this order.
constexpr RunCountCommand RUN_COUNT_COMMANDS[] = {
    {u"-set-run-count", RUN_COUNT_SET},
    {u"-inc-run-count", RUN_COUNT_INC},
    {u"-get-run-count", RUN_COUNT_GET},
};

const RunCountCommand* match_command(const std::u16string& token) {
  for (const RunCountCommand& command : RUN_COUNT_COMMANDS) {
    if (match_switch(token.c_str(), command.pattern)) return &command;
  }
  return nullptr;
}

void read_required_parameter(CommandLine& line) {
  if (!read_parameter(line)) fatal_exit(ERROR_EXPECTED_PARAMETER);
}

}  // namespace

bool read_run_count_command(CommandLine& line, RunCountMessage& message) {
  const RunCountCommand* command = match_command(line.current_token);
  if (command == nullptr) return false;
  read_required_parameter(line);
  const std::u16string& name = line.current_token;
  const std::size_t name_at = command->code == RUN_COUNT_SET ? 4 : 0;
  // The name goes whole, with its terminator, whatever its length.
  message.payload.assign(name_at + 2 * name.size() + 2, 0);
  if (!name.empty()) std::memcpy(message.payload.data() + name_at, name.data(), 2 * name.size());
  if (command->code == RUN_COUNT_SET) {
    read_required_parameter(line);
    store_u32(message.payload.data(), parse_number(line.current_token.c_str()));
  }
  message.code = command->code;
  return true;
}

void send_run_count_message(Options& options, const RunCountMessage& message) {
  options.service_window = find_service_window(options);
  if (options.service_window == 0) fatal_exit(ERROR_WINDOW_NOT_FOUND);
  // No reply window: the answer is the result of the send itself.
  const std::intptr_t answer =
      os::send_copy_data(options.service_window, 0, message.code, message.payload.data(),
                         static_cast<std::uint32_t>(message.payload.size()));
  if (message.code != RUN_COUNT_GET) return;
  write_unsigned(options, static_cast<std::uint32_t>(answer));
}

}  // namespace qz
