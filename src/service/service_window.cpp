// STUB: replaced by the service work.
#include "service/service_window.h"
namespace qz {
os::WindowHandle create_reply_window(Options&) { return 0; }
os::WindowHandle find_service_window(const Options&) { return 0; }
void connect_and_query(Options&) {}
void run_message_loop() {}
}  // namespace qz
