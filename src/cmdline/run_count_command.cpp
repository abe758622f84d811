// The run-count commands on the command line: which one, and its file name
// and count.
#include "cmdline/run_count_command.h"

#include <string>

#include "base/text_ops.h"
#include "model/fatal.h"
#include "wire/run_count_message.h"

namespace qz {

namespace {

// Picks a command by testing the current token against three patterns, then reads on through the
// line for a file name and, for the set command alone, a count. The code, name and count go into
// one message for the caller, and a missing parameter ends the run with error 4.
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

bool starts_run_count_command(const std::u16string& token) {
  return match_command(token) != nullptr;
}

bool read_run_count_command(CommandLine& line, RunCountMessage& message) {
  const RunCountCommand* command = match_command(line.current_token);
  if (command == nullptr) return false;
  read_required_parameter(line);
  // Copied before the count is read, because read_parameter leaves the next parameter in the same
  // current_token.
  const std::u16string name = line.current_token;
  // Stays 0 for the increment and get commands, which take no count.
  std::uint32_t count = 0;
  if (command->code == RUN_COUNT_SET) {
    read_required_parameter(line);
    if (!parse_number_exact(line.current_token.c_str(), count))
      fatal_exit(ERROR_EXPECTED_PARAMETER);
  }
  message = make_run_count_message(command->code, name, count);
  return true;
}

}  // namespace qz
