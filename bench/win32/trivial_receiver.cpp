// The transport's floor for the cross-process scale table: asks the service
// for the list qz would ask for, takes the reply and writes nothing of it.
//
//   trivial-receiver.exe [request flags, default 0x54]
//
// It prints the reply's size in bytes, so that the table knows the list.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr ULONG_PTR QUERY_V2 = 18;
constexpr std::uint32_t REPLY_LIST_V2 = 1;
DWORD received = 0;
bool replied = false;

LRESULT CALLBACK receive(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (copy->dwData != REPLY_LIST_V2) return 0;
    received = copy->cbData;
    replied = true;
    PostQuitMessage(0);
    return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// QueryV2: reply window, reply id, search flags, offset, maximum, request
// flags, sort, then the search text "x".
std::vector<unsigned char> query(HWND reply, std::uint32_t request_flags) {
  const std::uint32_t fields[] = {
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(reply)),
      REPLY_LIST_V2,
      0,
      0,
      0xFFFFFFFFu,
      request_flags,
      1};
  std::vector<unsigned char> payload(sizeof fields + 4, 0);
  std::memcpy(payload.data(), fields, sizeof fields);
  payload[sizeof fields] = 'x';
  return payload;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t flags =
      argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0)) : 0x54;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = receive;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TRIVIAL_RECEIVER";
  RegisterClassExW(&window_class);
  HWND window = CreateWindowExW(0, L"TRIVIAL_RECEIVER", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                window_class.hInstance, nullptr);
  HWND service = FindWindowW(L"VELMORA_TASKBAR_NOTIFICATION", nullptr);
  if (window == nullptr || service == nullptr) return 1;
  std::vector<unsigned char> payload = query(window, flags);
  COPYDATASTRUCT copy{QUERY_V2, static_cast<DWORD>(payload.size()), payload.data()};
  SendMessageW(service, WM_COPYDATA, reinterpret_cast<WPARAM>(window),
               reinterpret_cast<LPARAM>(&copy));
  MSG msg;
  while (!replied && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  std::printf("reply_bytes=%lu\n", static_cast<unsigned long>(received));
  return replied ? 0 : 2;
}
