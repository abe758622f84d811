// The conversation with the service: the reply window, finding the
// service, the wait for readiness, sending the query, the message loop.
#pragma once

#include "platform/os.h"
#include "service/reply_deadline.h"

namespace qz {

struct Options;
struct ReplyTarget;

// The windows of the conversation: the service's, once found, and the one
// its replies come to, with the system library that opens the latter to
// WM_COPYDATA from a service at a lower privilege level.
struct ServiceLink {
  ServiceLink() = default;
  // The library is the link's own: it is released with the link.
  ~ServiceLink();
  ServiceLink(const ServiceLink&) = delete;
  ServiceLink& operator=(const ServiceLink&) = delete;

  os::WindowHandle service_window = 0;
  os::WindowHandle reply_window = 0;
  os::Handle user32_module = 0;
  // Where the replies go, once the reply window exists: it says whether a
  // result list was handled, and how the wait for it ends.
  ReplyTarget* reply = nullptr;
  // The bound on the wait for the reply, from the query's first send.
  ReplyDeadline deadline;
};

// Registers "IPCTEST" if needed, creates the hidden window and opens it for
// WM_COPYDATA, which goes to reply_window_proc with target. Fatal errors 1
// and 2.
os::WindowHandle create_reply_window(ServiceLink& link, ReplyTarget& target);
os::WindowHandle find_service_window(const Options& options);
// Returns once a query was accepted; fatal errors 7 and 8 otherwise. Each
// readiness question waits for its answer no longer than the time-out has
// left. The reply's deadline is armed once the service is ready, before
// the field probes and the first query.
void connect_and_query(Options& options, ServiceLink& link);
// Arms the reply's deadline, options.reply_timeout milliseconds from now
// (0: no bound), unless it is armed already.
void arm_reply_deadline(const Options& options, ServiceLink& link);
// One query to the service window found: 1 when the service returned
// exactly 1, else 0.
int send_query_v1(const Options& options, const ServiceLink& link);
int send_query_v2(const Options& options, const ServiceLink& link);
// Until the reply has been handled; then the deadline is disarmed. A
// failed message retrieval before any reply is fatal error 12; the service
// window gone before it, fatal error 11. At the deadline, unless a list
// began to be handled, the watchdog ends the run with fatal error 12.
void run_message_loop(ServiceLink& link);

}  // namespace qz
