// The help text: the program's own summary of its switches.
#pragma once

namespace qz {

struct ConsoleState;

// Every line of the help, through write_text.
void print_help(ConsoleState& console);
// The help's first line alone: the program and its version.
void print_version(ConsoleState& console);

}  // namespace qz
