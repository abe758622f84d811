// The conversation with the service: the reply window, finding the
// service, the wait for readiness, sending the query, the message loop.
#pragma once

#include "platform/os.h"

namespace qz {

struct Options;
struct ReplyTarget;

// The windows of the conversation: the service's, once found, and the one
// its replies come to, with the system library that opens the latter to
// WM_COPYDATA from a service at a lower privilege level.
struct ServiceLink {
  os::WindowHandle service_window = 0;
  os::WindowHandle reply_window = 0;
  os::Handle user32_module = 0;
  // Where the replies go, once the reply window exists: it says whether a
  // result list was handled.
  const ReplyTarget* reply = nullptr;
};

// Registers "IPCTEST" if needed, creates the hidden window and opens it for
// WM_COPYDATA, which goes to reply_window_proc with target. Fatal errors 1
// and 2.
os::WindowHandle create_reply_window(ServiceLink& link, ReplyTarget& target);
os::WindowHandle find_service_window(const Options& options);
// Returns once a query was accepted; fatal errors 7 and 8 otherwise.
void connect_and_query(Options& options, ServiceLink& link);
// One query to the service window found: 1 when the service returned
// exactly 1, else 0.
int send_query_v1(const Options& options, const ServiceLink& link);
int send_query_v2(const Options& options, const ServiceLink& link);
// Until the reply has been handled. Called as soon as the query was
// accepted: options.reply_timeout milliseconds from then (0: no bound) the
// wait ends with fatal error 12, as does a failed message retrieval before
// any reply; fatal error 11 when the service window goes away before it.
void run_message_loop(const Options& options, const ServiceLink& link);

}  // namespace qz
