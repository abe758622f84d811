// Console input records, one at a time.
#include <windows.h>

#include "platform/os.h"

namespace os {
namespace {

void from_native(const INPUT_RECORD& native, InputRecord& record) {
  record.is_key = native.EventType == KEY_EVENT;
  // Event is a union, so KeyEvent may be read only after the type check; other records report no
  // key press and key 0.
  record.key_down = record.is_key && native.Event.KeyEvent.bKeyDown;
  record.virtual_key = record.is_key ? native.Event.KeyEvent.wVirtualKeyCode : 0;
}

}  // namespace

bool peek_input(Handle h, InputRecord& record) {
  INPUT_RECORD native;
  DWORD count = 0;
  // The peek does not wait: it succeeds with count 0 on an empty queue, which must also give
  // false.
  if (!PeekConsoleInputW(reinterpret_cast<HANDLE>(h), &native, 1, &count) || count == 0) {
    return false;
  }
  from_native(native, record);
  return true;
}

void read_input(Handle h, InputRecord& record) {
  INPUT_RECORD native;
  DWORD count = 0;
  // Cleared first, so a failed read leaves a record that is not a key. The read itself waits until
  // a record arrives.
  record = InputRecord{};
  if (ReadConsoleInputW(reinterpret_cast<HANDLE>(h), &native, 1, &count) && count == 1) {
    from_native(native, record);
  }
}

}  // namespace os
