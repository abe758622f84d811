// The process: command line, exit, executable path, environment.
#include <windows.h>

#include "platform/os.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 crosses the seam unconverted");

namespace os {

const char16_t* command_line() { return reinterpret_cast<const char16_t*>(GetCommandLineW()); }

void exit_process(std::uint32_t code) { ExitProcess(code); }

std::string module_path_ansi() {
  char path[MAX_PATH] = {};
  // A cut path fills the buffer and may lack its terminator; the length is
  // what counts.
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

std::u16string module_path() {
  constexpr DWORD kUnits = 32768;
  std::u16string path(kUnits, u'\0');
  const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<LPWSTR>(path.data()), kUnits);
  // A full buffer means the path was cut.
  if (length == 0 || length >= kUnits) return {};
  path.resize(length);
  return path;
}

std::uint32_t environment_value(const char16_t* name, char16_t* buffer, std::uint32_t size) {
  return GetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(name),
                                 reinterpret_cast<wchar_t*>(buffer), size);
}

}  // namespace os
