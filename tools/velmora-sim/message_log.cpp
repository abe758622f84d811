/*
 * Formats each message as one line of key=value text and hands it to the file in a single
 * WriteFile call, keeping no buffer of its own. The public logging methods share write, which does
 * nothing until open has succeeded, so callers need not check whether a log was asked for.
 */
#include "message_log.h"

#include <windows.h>

namespace sim {

bool MessageLog::open(const std::wstring& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, 0, nullptr);
  // Failure is reported as INVALID_HANDLE_VALUE, not null; storing it would get past the null test
  // in write.
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  return true;
}

void MessageLog::status(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam,
                        std::intptr_t result) {
  write("msg=" + std::to_string(msg) + " wparam=" + std::to_string(wparam) +
        " lparam=" + std::to_string(lparam) + " result=" + std::to_string(result) + "\n");
}

void MessageLog::copy_data(std::uintptr_t wparam, std::uintptr_t dw_data, const void* data,
                           std::size_t size, std::intptr_t result) {
  static const char kHex[] = "0123456789abcdef";
  std::string line = "msg=74 wparam=" + std::to_string(wparam) +
                     " dwdata=" + std::to_string(dw_data) + " cbdata=" + std::to_string(size) +
                     " data=";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // Two digits a byte, high half first: 0x4E becomes "4e". Null data leaves the field empty,
  // though cbdata still shows the given size.
  for (std::size_t i = 0; bytes && i < size; ++i) {
    line += kHex[bytes[i] >> 4];
    line += kHex[bytes[i] & 0xF];
  }
  write(line + " result=" + std::to_string(result) + "\n");
}

void MessageLog::sent(std::uintptr_t dw_data, std::size_t size, std::intptr_t result) {
  write("sent=74 dwdata=" + std::to_string(dw_data) + " cbdata=" + std::to_string(size) +
        " result=" + std::to_string(result) + "\n");
}

void MessageLog::write(const std::string& line) {
  if (!handle_) return;
  DWORD written = 0;
  WriteFile(static_cast<HANDLE>(handle_), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

}  // namespace sim
