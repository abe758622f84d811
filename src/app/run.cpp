// STUB: replaced by the front-end work.
#include "app/run.h"
namespace qz {
int run() { return 0; }
}  // namespace qz
