// velmora-sim-client: sends one message to the stand-in service and prints
// the answer and any result list it receives, as hex or decoded.
//
//   velmora-sim-client [--instance NAME] [--wait MS] [--decode] COMMAND ...
//     status WPARAM LPARAM
//     query2 SEARCH_FLAGS OFFSET MAX REQUEST_FLAGS SORT TEXT
//     query1 SEARCH_FLAGS MAX TEXT
//     get-run-count NAME | inc-run-count NAME | set-run-count NAME COUNT
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "request_bits.h"

namespace {

// State shared between main and client_proc. The window procedure is called by the system with no
// argument of ours, so the option it obeys and the news that a list has arrived both pass through
// here.
struct ClientState {
  bool decode = false;
  bool done = false;
};
ClientState g_state;

void out(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

// Converts in two calls: the first only measures, the second fills. Lengths are passed explicitly,
// so no terminator is counted. Empty text returns early because WideCharToMultiByte fails on a
// length of 0.
std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// Base 0 lets the prefix choose: "0x10" is 16 and "010" is octal 8. Text that is no number gives
// 0, and only the low 32 bits are kept, so "-1" becomes 4294967295.
std::uint32_t number(const std::wstring& text) {
  return static_cast<std::uint32_t>(std::wcstoull(text.c_str(), nullptr, 0));
}

// Low byte first, whatever the host's order: 0x12345678 is appended as 78 56 34 12.
void put_u32(std::vector<unsigned char>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void put_text(std::vector<unsigned char>& b, const std::wstring& text) {
  for (wchar_t c : text) {
    b.push_back(static_cast<unsigned char>(c & 0xFF));
    b.push_back(static_cast<unsigned char>(c >> 8));
  }
  // The zero unit is written even for empty text.
  b.push_back(0);
  b.push_back(0);
}

// Bounded reads over a received list.
struct Reader {
  // Borrowed, not owned: client_proc points this at the message's data, which is valid only while
  // that WM_COPYDATA is being handled.
  const unsigned char* data;
  std::size_t size;
  bool u32(std::size_t at, std::uint32_t& v) const {
    // Testing at > size first keeps the subtraction from wrapping; at + 4 > size could itself
    // overflow for a huge offset.
    if (at > size || size - at < 4) return false;
    std::memcpy(&v, data + at, 4);
    return true;
  }
  bool u64(std::size_t at, std::uint64_t& v) const {
    if (at > size || size - at < 8) return false;
    std::memcpy(&v, data + at, 8);
    return true;
  }
  // Units up to a zero unit; false when none comes before the end.
  bool text(std::size_t at, std::wstring& t) const {
    t.clear();
    // The at <= size test matters where size_t has 32 bits: an offset of 0xFFFFFFFF would make i +
    // 1 wrap to 0 and pass the first test.
    for (std::size_t i = at; i + 1 < size && at <= size; i += 2) {
      wchar_t c = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
      if (c == 0) return true;
      t += c;
    }
    return false;
  }
};

void print_hex(const Reader& r) {
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  for (std::size_t i = 0; i < r.size; ++i) {
    line += kHex[r.data[i] >> 4];
    line += kHex[r.data[i] & 0xF];
    // Flushes after 16 bytes and again at the last byte, so 20 bytes print as lines of 32 and 8
    // digits.
    if (i % 16 == 15 || i + 1 == r.size) {
      out(line + "\n");
      line.clear();
    }
  }
}

// One value of a version-2 block, read and named as its row of the
// service's request bits says; false when it does not fit.
bool print_value(const Reader& r, const sim::RequestBit& row, std::size_t& at) {
  std::string line = std::string(" ") + row.name + "=";
  std::uint32_t v32 = 0;
  std::uint64_t v64 = 0;
  switch (row.kind) {
    case sim::ValueKind::TEXT: {
      std::wstring t;
      // The unit count before the text must agree with the place of its terminator, so a zero unit
      // inside the text also fails.
      if (!r.u32(at, v32) || !r.text(at + 4, t) || t.size() != v32) return false;
      line += utf8(t);
      // Steps over count, units and terminator: "abc" takes 4 + 6 + 2 = 12 bytes.
      at += 4 + 2 * std::size_t{v32} + 2;
      break;
    }
    case sim::ValueKind::U32:
      if (!r.u32(at, v32)) return false;
      line += std::to_string(v32);
      at += 4;
      break;
    case sim::ValueKind::U64:
      if (!r.u64(at, v64)) return false;
      // All ones marks a missing value and prints as "-".
      line += v64 == ~0ull ? std::string("-") : std::to_string(v64);
      at += 8;
      break;
  }
  out(line + "\n");
  return true;
}

void decode_v2(const Reader& r) {
  std::uint32_t total = 0, count = 0, flags = 0;
  if (!r.u32(0, total) || !r.u32(4, count) || !r.u32(12, flags)) return out("short header\n");
  out("total=" + std::to_string(total) + " count=" + std::to_string(count) +
      " request_flags=" + std::to_string(flags) + "\n");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t item_flags = 0, offset = 0;
    // Items of 8 bytes follow the 20-byte header, so item 2 has its flags at 36 and its data
    // offset at 40.
    if (!r.u32(20 + 8 * std::size_t{i}, item_flags) || !r.u32(24 + 8 * std::size_t{i}, offset)) {
      return out("item " + std::to_string(i) + " outside\n");
    }
    out("item " + std::to_string(i) + " flags=" + std::to_string(item_flags) + "\n");
    std::size_t at = offset;
    // An item's values lie packed in ascending bit order with nothing between them. Each one's
    // start is known only by stepping over those before it, so a failure ends this item; the next
    // starts afresh from its own offset.
    for (int shift = 0; shift < 32; ++shift) {
      const std::uint32_t bit = 1u << shift;
      if ((flags & bit) == 0) continue;
      // A value of a bit that has no row cannot be stepped over.
      const sim::RequestBit* row = sim::find_request_bit(bit);
      if (row == nullptr) {
        out(" bit " + std::to_string(shift) + " unknown\n");
        break;
      }
      if (!print_value(r, *row, at)) {
        out(" value outside\n");
        break;
      }
    }
  }
}

void decode_v1(const Reader& r) {
  std::uint32_t total = 0, count = 0;
  if (!r.u32(8, total) || !r.u32(20, count)) return out("short header\n");
  out("total=" + std::to_string(total) + " count=" + std::to_string(count) + "\n");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t at = 28 + 12 * std::size_t{i};
    std::uint32_t flags = 0, name_at = 0, path_at = 0;
    // Version 1 items are 12 bytes after a 28-byte header: flags, name offset, path offset.
    if (!r.u32(at, flags) || !r.u32(at + 4, name_at) || !r.u32(at + 8, path_at)) {
      return out("item " + std::to_string(i) + " outside\n");
    }
    std::wstring name, path;
    bool ok = r.text(name_at, name) && r.text(path_at, path);
    out("item " + std::to_string(i) + " flags=" + std::to_string(flags) + " path=" + utf8(path) +
        " name=" + utf8(name) + (ok ? "" : " (text outside)") + "\n");
  }
}

// Receives the list. It may run while main is still inside SendMessageW, or later from the message
// loop; WM_TIMER means the wait ran out.
LRESULT CALLBACK client_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_TIMER) {
    out("no reply\n");
    PostQuitMessage(0);
    return 0;
  }
  if (msg != WM_COPYDATA) return DefWindowProcW(window, msg, wparam, lparam);
  const COPYDATASTRUCT& m = *reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  Reader r{static_cast<const unsigned char*>(m.lpData), m.lpData ? m.cbData : 0};
  out("reply dwdata=" + std::to_string(m.dwData) + " cbdata=" + std::to_string(m.cbData) + "\n");
  if (g_state.decode && m.dwData == 1) {
    decode_v2(r);
  } else if (g_state.decode && m.dwData == 0) {
    decode_v1(r);
  } else {
    print_hex(r);
  }
  // A message with any other dwData is printed as hex but does not end the wait.
  if (m.dwData <= 1) {
    g_state.done = true;
    PostQuitMessage(0);
  }
  return 1;
}

struct Request {
  ULONG_PTR code = 0;
  std::vector<unsigned char> payload;
  bool expects_list = false;
};

// Builds the message for the command at a[i]; n(k) is its k-th argument as a number. The argument
// count must match exactly, which is tested before any argument is read. The handle is cut to 32
// bits, which is enough as Windows handles have no more significant bits.
bool build_request(const std::vector<std::wstring>& a, std::size_t i, HWND self, Request& q) {
  auto n = [&](std::size_t k) { return number(a[i + k]); };
  const std::wstring& command = a[i];
  std::size_t left = a.size() - i - 1;
  auto reply = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(self));
  if (command == L"query2" && left == 6) {
    q = {18, {}, true};
    // Seven numbers, 28 bytes, then the text. The second, 1 here and 0 for query1, is the dwData
    // by which client_proc picks a decoder.
    for (std::uint32_t v : {reply, 1u, n(1), n(2), n(3), n(4), n(5)}) put_u32(q.payload, v);
    put_text(q.payload, a[i + 6]);
  } else if (command == L"query1" && left == 3) {
    q = {2, {}, true};
    for (std::uint32_t v : {reply, 0u, n(1), 0u, n(2)}) put_u32(q.payload, v);
    put_text(q.payload, a[i + 3]);
  } else if ((command == L"get-run-count" || command == L"inc-run-count") && left == 1) {
    q.code = command == L"get-run-count" ? 20 : 24;
    put_text(q.payload, a[i + 1]);
  } else if (command == L"set-run-count" && left == 2) {
    q.code = 22;
    // The count goes before the name, the reverse of the command line.
    put_u32(q.payload, n(2));
    put_text(q.payload, a[i + 1]);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main() {
  int argc = 0;
  // Taken from the wide command line so that names outside the ANSI code page survive.
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> a(argv + 1, argv + argc);
  std::wstring instance;
  DWORD wait = 3000;
  std::size_t i = 0;
  // Options must come before the command; the first argument without "--" ends them.
  for (; i < a.size() && a[i].starts_with(L"--"); ++i) {
    if (a[i] == L"--decode") {
      g_state.decode = true;
    } else if (a[i] == L"--instance" && i + 1 < a.size()) {
      instance = a[++i];
    } else if (a[i] == L"--wait" && i + 1 < a.size()) {
      wait = number(a[++i]);
    }
  }
  if (i == a.size()) return out("usage: see the head of test_client.cpp\n"), 2;
  std::wstring service_class = L"VELMORA_TASKBAR_NOTIFICATION";
  if (!instance.empty()) service_class += L"_(" + instance + L")";
  HWND service = FindWindowW(service_class.c_str(), nullptr);
  if (!service) return out("no service window\n"), 8;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = client_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VELMORA_SIM_CLIENT";
  RegisterClassExW(&wc);
  // Created before the request is built, since the payload carries this handle. Without WS_VISIBLE
  // it stays hidden.
  HWND self = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                              wc.hInstance, nullptr);
  LRESULT result = 0;
  Request q;
  if (a[i] == L"status" && a.size() - i == 3) {
    // The cast through int32 extends the sign, so "-1" arrives as -1 in a 64-bit LPARAM too.
    result = SendMessageW(service, WM_USER, number(a[i + 1]),
                          static_cast<LPARAM>(static_cast<std::int32_t>(number(a[i + 2]))));
  } else if (build_request(a, i, self, q)) {
    COPYDATASTRUCT cds{q.code, static_cast<DWORD>(q.payload.size()), q.payload.data()};
    result = SendMessageW(service, WM_COPYDATA, q.expects_list ? reinterpret_cast<WPARAM>(self) : 0,
                          reinterpret_cast<LPARAM>(&cds));
  } else {
    return out("bad command\n"), 2;
  }
  out("result=" + std::to_string(static_cast<std::int32_t>(result)) + "\n");
  // A reply sent before SendMessageW returned has already been handled and set done; waiting then
  // would serve no purpose.
  if (q.expects_list && result == 1 && !g_state.done) {
    SetTimer(self, 1, wait, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  return 0;
}
