// The help text: the program's own summary of its switches.
#pragma once

#include <cstdint>
#include <string>

namespace qz {

struct ConsoleState;
namespace switches {
enum class HelpPlace : std::uint8_t;
}

// Every line of the help, through write_text.
void print_help(ConsoleState& console);
// The help's first line alone: the program and its version.
void print_version(ConsoleState& console);

// The lines a place of the help writes after its rows' lines, '\n' between
// them; empty for a place that has none.
std::u16string own_help_lines(switches::HelpPlace place);

}  // namespace qz
