// The run-count commands on the command line: a first argument that
// replaces the whole search.
#pragma once

#include "cmdline/tokenizer.h"

namespace qz {

struct RunCountMessage;

// Tests the first argument (in line.current_token); on a match reads the
// parameters (fatal error 4 when missing) and fills message.
bool read_run_count_command(CommandLine& line, RunCountMessage& message);

}  // namespace qz
