// File handles: write, create for writing, truncate, close, delete.
#include <windows.h>

#include "platform/os.h"

namespace os {

bool write_file(Handle h, const void* data, std::uint32_t size, std::uint32_t& written) {
  DWORD done = 0;
  // With no OVERLAPPED structure the call is synchronous, so done is final when it returns.
  const BOOL ok = WriteFile(reinterpret_cast<HANDLE>(h), data, size, &done, nullptr);
  written = done;
  return ok != 0;
}

bool write_found_reader_gone() {
  const DWORD error = GetLastError();
  // Wine says ERROR_PIPE_NOT_CONNECTED where Windows says ERROR_NO_DATA.
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

Handle create_file_for_write(const char16_t* name, std::uint32_t flags_and_attributes) {
  const HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(name), GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, OPEN_ALWAYS, flags_and_attributes, nullptr);
  // The system's failure value is mapped to the seam's own constant, so callers need not know the
  // Win32 one.
  return h == INVALID_HANDLE_VALUE ? INVALID_HANDLE : reinterpret_cast<Handle>(h);
}

void truncate_file(Handle h) {
  // SetEndOfFile cuts at the current file position, so the pointer must move to the start first;
  // otherwise the bytes before it would remain.
  SetFilePointer(reinterpret_cast<HANDLE>(h), 0, nullptr, FILE_BEGIN);
  SetEndOfFile(reinterpret_cast<HANDLE>(h));
}

void close_handle(Handle h) { CloseHandle(reinterpret_cast<HANDLE>(h)); }

DeleteResult delete_file_ansi(const char* path) {
  if (DeleteFileA(path)) return DeleteResult::DELETED;
  // Read straight after the failed delete, since a later system call could overwrite the error.
  const DWORD error = GetLastError();
  const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  return missing ? DeleteResult::NOT_FOUND : DeleteResult::FAILED;
}

}  // namespace os
