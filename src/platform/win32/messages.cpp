// The thread's message loop primitives.
#include <windows.h>

#include "platform/os.h"

namespace os {

bool peek_message() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

int get_and_dispatch_message() {
  MSG msg;
  const BOOL result = GetMessageW(&msg, nullptr, 0, 0);
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; neither is dispatched.
  if (result > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return result;
}

bool wait_message(std::uint32_t timeout_ms) {
  // Messages already seen by a peek do not end this wait, so the queue should be emptied before
  // waiting.
  return MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout_ms, QS_ALLINPUT) != WAIT_TIMEOUT;
}

void post_quit() { PostQuitMessage(0); }

}  // namespace os
