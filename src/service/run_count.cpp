// STUB: replaced by the service work.
#include "service/run_count.h"
namespace qz {
bool read_run_count_command(CommandLine&, RunCountMessage&) { return false; }
void send_run_count_message(Options&, const RunCountMessage&) {}
}  // namespace qz
