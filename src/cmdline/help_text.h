// The help text: the program's own summary of its switches.
#pragma once

namespace qz {

struct ConsoleState;

// Every line of the help, through write_text.
void print_help(ConsoleState& console);

}  // namespace qz
