// Window classes, windows and sending messages. The reply window's
// procedure is a trampoline to the portable copy-data handler.
#include <windows.h>

#include "platform/os.h"

namespace os {
namespace {

// One handler and context serve every window whose class was registered here, as the trampoline
// has no per-window state.
CopyDataHandler copy_data_handler = nullptr;
void* copy_data_context = nullptr;

LRESULT CALLBACK trampoline(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA && copy_data_handler != nullptr && lparam != 0) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    // The view borrows the sender's bytes, which last only until this procedure returns; a handler
    // must copy what it wants to keep.
    CopyData copy;
    copy.code = cds->dwData;
    copy.size = cds->cbData;
    copy.data = static_cast<const std::byte*>(cds->lpData);
    // The 1 becomes the result of the sender's SendMessageW; a message the handler declines falls
    // through to the default procedure.
    if (copy_data_handler(copy_data_context, copy)) return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND to_native(WindowHandle w) { return reinterpret_cast<HWND>(w); }

}  // namespace

// The context is kept as a bare pointer, so it must outlive the windows that use it. The two
// writes take no lock: set them before messages can arrive.
void set_copy_data_handler(CopyDataHandler handler, void* context) {
  copy_data_handler = handler;
  copy_data_context = context;
}

bool window_class_registered(const char16_t* name) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // Only the existence of the class for this module counts; the details filled into wc are
  // dropped.
  return GetClassInfoExW(GetModuleHandleW(nullptr), reinterpret_cast<LPCWSTR>(name), &wc) != 0;
}

// Registering a name twice in one module fails, so callers ask window_class_registered first.
bool register_window_class(const char16_t* name) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = trampoline;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = reinterpret_cast<LPCWSTR>(name);
  return RegisterClassExW(&wc) != 0;
}

// With no style, size or parent this is an invisible top-level window. It belongs to the calling
// thread, which must also retrieve its messages. Returns 0 on failure.
WindowHandle create_window(const char16_t* class_name) {
  const HWND window = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(class_name), L"", 0, 0, 0, 0, 0,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return reinterpret_cast<WindowHandle>(window);
}

// Gives 0 on failure. Each successful load adds a reference, which free_library gives back.
Handle load_library_ansi(const char* name) { return reinterpret_cast<Handle>(LoadLibraryA(name)); }

// The result tells whether the function was found and called, not what the call returned.
bool allow_copy_data(Handle user32, WindowHandle window) {
  // Looked up at run time: older systems do not have it.
  using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  constexpr DWORD MSGFLT_ALLOW_CODE = 1;
  const FARPROC proc =
      GetProcAddress(reinterpret_cast<HMODULE>(user32), "ChangeWindowMessageFilterEx");
  if (proc == nullptr) return false;
  const auto filter = reinterpret_cast<Filter>(reinterpret_cast<void*>(proc));
  filter(to_native(window), WM_COPYDATA, MSGFLT_ALLOW_CODE, nullptr);
  return true;
}

void free_library(Handle module) { FreeLibrary(reinterpret_cast<HMODULE>(module)); }

// The null title matches a window with any title; 0 means no window of the class was found.
WindowHandle find_window(const char16_t* class_name) {
  return reinterpret_cast<WindowHandle>(
      FindWindowW(reinterpret_cast<LPCWSTR>(class_name), nullptr));
}

bool window_exists(WindowHandle window) { return IsWindow(to_native(window)) != 0; }

// Blocks until the target's procedure has returned. Meanwhile this thread can still run its own
// window procedures for messages sent to it, so a reply may be handled before this returns.
std::intptr_t send_message(WindowHandle to, std::uint32_t message, std::uintptr_t wparam,
                           std::intptr_t lparam) {
  return SendMessageW(to_native(to), message, wparam, lparam);
}

bool send_message_within(WindowHandle to, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam, std::uint32_t timeout_ms, std::intptr_t& result) {
  DWORD_PTR answer = 0;
  SetLastError(ERROR_SUCCESS);
  const LRESULT sent =
      SendMessageTimeoutW(to_native(to), message, wparam, lparam, SMTO_NORMAL, timeout_ms, &answer);
  // A failure that is no time-out (the window gone) answers as SendMessageW.
  const bool answered = sent != 0 || GetLastError() != ERROR_TIMEOUT;
  result = sent != 0 ? static_cast<std::intptr_t>(answer) : 0;
  return answered;
}

std::intptr_t send_copy_data(WindowHandle to, std::uintptr_t wparam, std::uintptr_t code,
                             const void* data, std::uint32_t size) {
  // The structure may live on the stack because the send is synchronous, and the system makes the
  // bytes readable in the receiving process for that time.
  COPYDATASTRUCT cds;
  cds.dwData = code;
  cds.cbData = size;
  cds.lpData = const_cast<void*>(data);
  return SendMessageW(to_native(to), WM_COPYDATA, wparam, reinterpret_cast<LPARAM>(&cds));
}

}  // namespace os
