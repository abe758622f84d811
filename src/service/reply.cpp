// STUB: replaced by the service work.
#include "service/reply.h"
namespace qz {
bool reply_window_proc(void*, const os::CopyData&) { return false; }
void print_result_list_v1(Options&, const std::byte*, std::uint32_t) {}
}  // namespace qz
