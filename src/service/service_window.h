// The reply window, finding the service, the wait loop and the message loop.
#pragma once

#include "platform/os.h"

namespace qz {

struct Options;

// Registers "IPCTEST" if needed, creates the hidden window and opens it for
// WM_COPYDATA. Fatal errors 1 and 2.
os::WindowHandle create_reply_window(Options& options);
os::WindowHandle find_service_window(const Options& options);
// Returns once a query was accepted; fatal errors 7 and 8 otherwise.
void connect_and_query(Options& options);
void run_message_loop();

}  // namespace qz
