// STUB: replaced by the output work.
#include "output/pager.h"
namespace qz {
bool pager_available(Options&) { return false; }
void run_pager(Options&, const ResultListV2&) {}
void pager_flush_row(Options&) {}
}  // namespace qz
