// The second start-up yardstick: what qz needs of the window system before
// its first message (a hidden window of its own, the service's window found),
// and nothing else.
#include <windows.h>

int main() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TRIVIAL";
  RegisterClassExW(&window_class);
  HWND window = CreateWindowExW(0, L"TRIVIAL", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                window_class.hInstance, nullptr);
  HWND service = FindWindowW(L"VELMORA_TASKBAR_NOTIFICATION", nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ok\r\n", 4, &written, nullptr);
  return window != nullptr && service != nullptr ? 0 : 1;
}
