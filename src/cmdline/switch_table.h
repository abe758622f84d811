// The ordered chain of switch patterns and the fallbacks.
#pragma once

#include "cmdline/tokenizer.h"

namespace qz {

struct Options;
struct Output;

enum class TokenResult { CONTINUE, END_RUN };

// The switch that sets the settings file aside for the run.
inline constexpr const char16_t* NO_SETTINGS_SWITCH = u"no-settings";

// True when -no-settings stands among the switches of the raw command line,
// wherever it stands: each token is matched as handle_token would, and a
// switch's parameter is passed over, not taken for a switch. A run-count
// command in the first place reads no switches after it.
bool ignores_settings_file(const char16_t* command_line);

// Applies the token in line.current_token (read with read_token), reading
// its parameter from line when it takes one. END_RUN after -clear-settings.
TokenResult handle_token(Options& options, Output& out, CommandLine& line);

}  // namespace qz
