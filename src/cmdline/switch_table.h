// The ordered chain of switch patterns and the fallbacks.
#pragma once

#include "cmdline/tokenizer.h"

namespace qz {

struct Options;
struct Output;

enum class TokenResult { CONTINUE, END_RUN };

// Applies the token in line.current_token (read with read_token), reading
// its parameter from line when it takes one. END_RUN after -clear-settings.
TokenResult handle_token(Options& options, Output& out, CommandLine& line);

}  // namespace qz
