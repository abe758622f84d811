// What the service answers to each message it is sent.
#include <cstring>
#include <string>

#include "matching.h"
#include "search.h"
#include "service.h"
#include "synthetic_rows.h"

namespace sim {

namespace {

// Values of COPYDATASTRUCT::dwData, by which handle_copy_data tells the requests apart.
constexpr ULONG_PTR QUERY_V1 = 2, QUERY_V2 = 18;
constexpr ULONG_PTR RUN_COUNT_GET = 20, RUN_COUNT_SET = 22, RUN_COUNT_INC = 24;
constexpr ULONG_PTR UNRELATED = 5;

// The defaults of request_flags and sort remain in force for a version 1 query, which carries
// neither.
struct QueryMessage {
  std::uint32_t reply_window = 0, reply_id = 0, search_flags = 0, offset = 0;
  std::uint32_t max_results = 0, request_flags = 0, sort = 1;
  std::wstring text;
};

// Copies bytes because the data need not be aligned. There is no bounds check: the caller must
// already know that at + 4 fits in cbData.
std::uint32_t read_u32(const COPYDATASTRUCT& m, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(m.lpData) + at, 4);
  return value;
}

// The units from `at` up to a zero unit or the end of the data.
std::wstring read_text(const COPYDATASTRUCT& m, std::size_t at) {
  std::wstring text;
  const unsigned char* bytes = static_cast<const unsigned char*>(m.lpData);
  // Stops when fewer than two bytes remain, so an odd last byte is ignored and a text without a
  // terminator ends with the data.
  for (std::size_t i = at; i + 1 < m.cbData; i += 2) {
    wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

bool read_query(const COPYDATASTRUCT& m, int version, QueryMessage& q) {
  // The text follows seven 32-bit fields in version 2 and five in version 1.
  const std::size_t fixed = version == 2 ? 28 : 20;
  if (m.cbData < fixed || !m.lpData) return false;
  q.reply_window = read_u32(m, 0);
  q.reply_id = read_u32(m, 4);
  q.search_flags = read_u32(m, 8);
  // Version 1 has no offset in effect, no request flags and no sort code.
  q.offset = version == 2 ? read_u32(m, 12) : 0;
  q.max_results = read_u32(m, 16);
  if (version == 2) {
    // Bits outside REQUEST_KNOWN are dropped here, so the list builders never see them.
    q.request_flags = read_u32(m, 20) & REQUEST_KNOWN;
    q.sort = read_u32(m, 24);
  }
  q.text = read_text(m, fixed);
  return true;
}

// Sends one WM_COPYDATA to the client and logs what the send returned: 1
// from a client that took it as its reply.
void send_copy_data(Service& service, HWND self, HWND target, COPYDATASTRUCT& message) {
  const LRESULT result = SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                      reinterpret_cast<LPARAM>(&message));
  service.log.sent(message.dwData, message.cbData, result);
}

void deliver(Service& service, HWND self, const PendingReply& reply) {
  if (service.config.unrelated_first) {
    unsigned char junk[4] = {0x55, 0x4E, 0x52, 0x4C};
    COPYDATASTRUCT other{UNRELATED, sizeof junk, junk};
    send_copy_data(service, self, reply.target, other);
  }
  COPYDATASTRUCT list{reply.reply_id, static_cast<DWORD>(reply.list->size()),
                      const_cast<unsigned char*>(reply.list->data())};
  send_copy_data(service, self, reply.target, list);
  // A service that ends between its list and the return of the query's send.
  if (service.config.exit_after_reply) ExitProcess(0);
  // One that sends its list and then never returns from the query.
  if (service.config.hang_after_reply) Sleep(INFINITE);
}

// Keeps the last synthetic list and hands it out again when the same query returns. The message
// must have passed read_query, since the key skips its first four bytes without checking the size.
SharedList build_synthetic_reply(Service& service, const COPYDATASTRUCT& m, const QueryMessage& q,
                                 int version) {
  // The reply window's handle differs from run to run; the list does not.
  std::string key(1, static_cast<char>(version));
  // The key covers all bytes after the window handle, so a different reply id also causes a
  // rebuild. The version in front keeps equal bytes of the two layouts apart.
  key.append(static_cast<const char*>(m.lpData) + 4, m.cbData - 4);
  if (service.synthetic_list && key == service.synthetic_query) return service.synthetic_list;
  // Gives up the old list before building the next, so that two large ones need not exist
  // together. A queued reply shares ownership and keeps its own list alive.
  service.synthetic_list.reset();
  const Query query = parse_query(q.text, q.search_flags);
  SyntheticQuery synthetic{service.config.rows,         &query,        q.request_flags,
                           version == 2 ? q.offset : 0, q.max_results, version == 2 ? q.sort : 1};
  service.synthetic_list = std::make_shared<const Bytes>(version == 2 ? build_rows_v2(synthetic)
                                                                      : build_rows_v1(synthetic));
  service.synthetic_query = std::move(key);
  return service.synthetic_list;
}

Bytes build_reply(const Service& service, const QueryMessage& q, int version) {
  Query query = parse_query(q.text, q.search_flags);
  std::uint32_t sort = version == 2 ? q.sort : 1;
  SearchResult result =
      run_search(service.entries, service.counts, query, sort, q.offset, q.max_results);
  ListInput input{&result, &query, q.request_flags, q.offset, sort};
  if (service.config.malformed.empty()) {
    return version == 2 ? build_list_v2(input) : build_list_v1(input);
  }
  // A broken list needs items to break, whatever the search found.
  for (std::size_t i = 0; result.hits.empty() && i < service.entries.size() && i < 2; ++i) {
    result.hits.push_back({&service.entries[i], service.counts.of(service.entries[i])});
  }
  return build_malformed(service.config.malformed, version, input);
}

// A window handle crosses as its 32 significant bits; a 64-bit process
// widens it by sign, as the system does for handles shared across bitness.
HWND window_from_wire(std::uint32_t value) {
  // For example, 0x80001234 becomes 0xFFFFFFFF80001234 in a 64-bit process, not
  // 0x0000000080001234.
  return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<std::int32_t>(value)));
}

LRESULT handle_query(Service& service, HWND self, const COPYDATASTRUCT& m, int version) {
  const Config& config = service.config;
  // A service that never returns from a query: its sender stays inside the
  // send until one of the two processes ends.
  if (config.hang_in_query) Sleep(INFINITE);
  ++service.queries;
  QueryMessage q;
  bool refused = !read_query(m, version, q) || service.queries <= config.refuse_first ||
                 (version == 2 && config.refuse_v2) || (version == 1 && config.refuse_v1);
  LRESULT result = refused ? 0 : config.answer;
  if (result == 1 && !config.no_reply) {
    SharedList list = config.has_rows
                          ? build_synthetic_reply(service, m, q, version)
                          : std::make_shared<const Bytes>(build_reply(service, q, version));
    PendingReply reply{window_from_wire(q.reply_window), q.reply_id, std::move(list)};
    if (config.reply_delay > 0) {
      service.pending.push_back(std::move(reply));
      SetTimer(self, REPLY_DELAY_TIMER, config.reply_delay, nullptr);
    } else if (config.reply_after_return) {
      service.pending.push_back(std::move(reply));
      PostMessageW(self, WM_SEND_REPLY, 0, 0);
    } else {
      deliver(service, self, reply);
    }
  }
  if (config.has_exit_after && service.queries >= config.exit_after) {
    if (service.pending.empty()) {
      PostQuitMessage(0);
    } else {
      service.exit_when_sent = true;
    }
  }
  return result;
}

LRESULT handle_run_count(Service& service, const COPYDATASTRUCT& m) {
  // A service that ends while it handles the message: the sender's send
  // returns 0 without an answer.
  if (service.config.exit_in_run_count) ExitProcess(0);
  if (!m.lpData && m.cbData > 0) return 0;
  if (m.dwData == RUN_COUNT_SET) {
    if (m.cbData < 4) return 0;
    std::uint32_t count = read_u32(m, 0);
    service.counts.set(read_text(m, 4), count);
    return static_cast<LRESULT>(count);
  }
  std::wstring name = read_text(m, 0);
  std::uint32_t count = service.counts.current(name, service.entries);
  if (m.dwData == RUN_COUNT_INC) service.counts.set(name, ++count);
  return static_cast<LRESULT>(count);
}

}  // namespace

LRESULT handle_status(Service& service, WPARAM wparam, LPARAM lparam) {
  const Config& config = service.config;
  // A service that has stopped answering: its sender stays inside the send
  // until one of the two processes ends (or the sender's bound is up).
  if (config.has_hang_in_status && wparam == config.hang_in_status) Sleep(INFINITE);
  bool loading = GetTickCount() - service.window_created < config.loading;
  switch (wparam) {
    case 0:
      return loading ? 1 : config.status0;
    case 401:
      return loading ? 0 : 1;
    case 411: {
      const LPARAM kinds[] = {1, 4, 3, 6};
      for (int i = 0; i < 4; ++i) {
        if (lparam == kinds[i]) return config.probes[i];
      }
      return 0;
    }
  }
  return 0;
}

LRESULT handle_copy_data(Service& service, HWND self, const COPYDATASTRUCT& message) {
  switch (message.dwData) {
    case QUERY_V2:
      return handle_query(service, self, message, 2);
    case QUERY_V1:
      return handle_query(service, self, message, 1);
    case RUN_COUNT_GET:
    case RUN_COUNT_SET:
    case RUN_COUNT_INC:
      return handle_run_count(service, message);
  }
  return 0;
}

// Sends the oldest queued reply, one per call.
void send_pending_reply(Service& service, HWND self) {
  if (service.pending.empty()) return;
  // Taken off the queue before sending: while SendMessageW waits, this thread can be called with
  // another query, which may append to pending.
  PendingReply reply = std::move(service.pending.front());
  service.pending.pop_front();
  deliver(service, self, reply);
  if (service.pending.empty() && service.exit_when_sent) PostQuitMessage(0);
}

}  // namespace sim
