// The run-count commands on the command line: a first argument that
// replaces the whole search.
#pragma once

#include <string>

#include "cmdline/tokenizer.h"

namespace qz {

struct RunCountMessage;

// Tests the first argument (in line.current_token); on a match reads the
// parameters (fatal error 4 when missing) and fills message.
bool read_run_count_command(CommandLine& line, RunCountMessage& message);

// The token is one of the run-count commands.
bool starts_run_count_command(const std::u16string& token);

}  // namespace qz
