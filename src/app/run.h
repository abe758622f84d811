// The run sequence: everything one run of qz does, in order.
#pragma once

namespace qz {

// Returns the exit code of a run that ends without a fatal error (0).
int run();

}  // namespace qz
