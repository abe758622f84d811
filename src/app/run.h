// The run sequence: everything one run of qz does, in order.
#pragma once

namespace qz {

struct ConsoleState;

// Returns the exit code of a run that ends without a fatal error: 0, or
// EXIT_NOTHING_FOUND (writers/reply.h).
int run();

// What a fatal error does beside its message, installed first by run():
// the output already produced goes out before it, and errors 4 and 6 are
// followed by the help.
void install_fatal_hooks(ConsoleState& console);
void remove_fatal_hooks();

}  // namespace qz
