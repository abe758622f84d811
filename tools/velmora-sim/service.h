// The stand-in service's state and its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "args.h"
#include "database.h"
#include "message_log.h"
#include "result_lists.h"
#include "run_counts.h"

namespace sim {

inline constexpr UINT WM_SEND_REPLY = WM_APP + 1;
inline constexpr UINT_PTR REPLY_DELAY_TIMER = 2;

// Shared: a synthetic list is kept for the next query that asks the same.
using SharedList = std::shared_ptr<const Bytes>;

struct PendingReply {
  HWND target;
  ULONG_PTR reply_id;
  SharedList list;
};

struct Service {
  Config config;
  std::vector<Entry> entries;
  RunCounts counts;
  MessageLog log;
  DWORD window_created = 0;  // tick count
  std::uint32_t queries = 0;
  std::deque<PendingReply> pending;
  bool exit_when_sent = false;
  // The last synthetic list and the query it answered (version and payload),
  // so that repeated runs time the transport, not the building of the list.
  std::string synthetic_query;
  SharedList synthetic_list;
};

// Creates the window, writes the ready file and runs the message loop until
// the lifetime ends or --exit-after is reached. Returns the exit code.
int run_service(Service& service, DWORD lifetime_left);

// The answers to WM_USER and WM_COPYDATA.
LRESULT handle_status(Service& service, WPARAM wparam, LPARAM lparam);
LRESULT handle_copy_data(Service& service, HWND self, const COPYDATASTRUCT& message);
// Sends the oldest queued reply (--reply-after-return).
void send_pending_reply(Service& service, HWND self);

}  // namespace sim
