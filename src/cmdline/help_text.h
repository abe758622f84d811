// The help text: the program's own summary of its switches.
#pragma once

namespace qz {

struct RunState;

// Every line of the help, through write_text.
void print_help(RunState& state);
// The help's first line alone: the program and its version.
void print_version(RunState& state);

}  // namespace qz
