// The service's hidden window, its message loop and its bounded lifetime.
#include <string>

#include "service.h"
#include "text.h"

namespace sim {

namespace {

// Must differ from REPLY_DELAY_TIMER, as both timers belong to the same window and WM_TIMER tells
// them apart by id.
constexpr UINT_PTR kLifetimeTimer = 1;
Service* g_service = nullptr;  // the window procedure's state; one window per process

LRESULT CALLBACK window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  Service& service = *g_service;
  switch (msg) {
    case WM_USER: {
      LRESULT result = handle_status(service, wparam, lparam);
      // Logged after the handler has run, because the line includes its result.
      service.log.status(msg, wparam, lparam, result);
      return result;
    }
    case WM_COPYDATA: {
      // The structure and the data it points to are valid only while this message is being
      // handled, so anything needed later has to be copied.
      const COPYDATASTRUCT& message = *reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      LRESULT result = handle_copy_data(service, window, message);
      service.log.copy_data(wparam, message.dwData, message.lpData, message.cbData, result);
      return result;
    }
    case WM_SEND_REPLY:
      send_pending_reply(service, window);
      return 0;
    case WM_TIMER:
      // Makes GetMessageW return 0, which ends the loop in run_service.
      if (wparam == kLifetimeTimer) PostQuitMessage(0);
      if (wparam == REPLY_DELAY_TIMER) {
        // A window timer repeats until it is killed; without this, one delay would send a reply at
        // every further tick.
        KillTimer(window, REPLY_DELAY_TIMER);
        send_pending_reply(service, window);
      }
      return 0;
  }
  return DefWindowProcW(window, msg, wparam, lparam);
}

// The instance a gives VELMORA_TASKBAR_NOTIFICATION_(a); an empty instance gives the bare name.
std::wstring class_name(const std::wstring& instance) {
  std::wstring name = L"VELMORA_TASKBAR_NOTIFICATION";
  if (!instance.empty()) name += L"_(" + instance + L")";
  return name;
}

// A client at a higher integrity level must still reach the window.
void open_message_filter(HWND window) {
  using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // Looked up at run time so that the program still starts where user32 lacks the function; the
  // filter is then left as it is.
  auto filter = reinterpret_cast<Filter>(
      reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
  if (!filter) return;
  // The 1 is MSGFLT_ALLOW, which lets the message through for this window only.
  filter(window, WM_COPYDATA, 1, nullptr);
  filter(window, WM_USER, 1, nullptr);
}

// The file stays empty: its existence is the signal.
bool write_ready_file(const std::wstring& file) {
  HANDLE h =
      CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

int run_service(Service& service, DWORD lifetime_left) {
  // Must be set before the window is created, since CreateWindowExW already sends messages to
  // window_proc, which dereferences the pointer.
  g_service = &service;
  HINSTANCE module = GetModuleHandleW(nullptr);
  std::wstring name = class_name(service.config.instance);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = module;
  window_class.lpszClassName = name.c_str();
  if (!RegisterClassExW(&window_class)) {
    print_error(L"velmora-sim: cannot register the window class " + name);
    return 1;
  }
  HWND window =
      CreateWindowExW(0, name.c_str(), L"", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
  if (!window) {
    print_error(L"velmora-sim: cannot create the window");
    return 1;
  }
  service.window_created = GetTickCount();
  open_message_filter(window);
  SetTimer(window, kLifetimeTimer, lifetime_left, nullptr);
  // Written only once the window exists, its filter is open and its lifetime timer runs, so a
  // client that waits for the file can find the window at once.
  if (!service.config.ready_file.empty() && !write_ready_file(service.config.ready_file)) {
    print_error(L"velmora-sim: cannot write the ready file " + service.config.ready_file);
    DestroyWindow(window);
    return 2;
  }
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DestroyWindow(window);
  return 0;
}

}  // namespace sim
