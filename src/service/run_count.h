// -get-run-count, -set-run-count and -inc-run-count.
#pragma once

#include <cstdint>
#include <vector>

#include "cmdline/tokenizer.h"

namespace qz {

struct Options;

inline constexpr std::uint32_t RUN_COUNT_GET = 20;
inline constexpr std::uint32_t RUN_COUNT_SET = 22;
inline constexpr std::uint32_t RUN_COUNT_INC = 24;

struct RunCountMessage {
  std::uint32_t code = 0;
  std::vector<unsigned char> payload;
};

// Tests the first argument (in line.current_token); on a match reads the
// parameters (fatal error 4 when missing) and fills message.
bool read_run_count_command(CommandLine& line, RunCountMessage& message);
// Finds the service at once (fatal error 8) and sends; the get form writes
// the answer.
void send_run_count_message(Options& options, const RunCountMessage& message);

}  // namespace qz
