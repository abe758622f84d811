// STUB: replaced by the seam work.
#include "fake_os.h"
namespace fake {
State& state() { static State s; return s; }
void reset() { state() = State{}; }
}  // namespace fake
