// Path routines: full path, removing the last element, joining.
#include <shlwapi.h>
#include <windows.h>

#include <cstring>

#include "platform/os.h"

namespace os {

bool full_path(const char16_t* name, std::u16string& out) {
  const auto* wide = reinterpret_cast<LPCWSTR>(name);
  const DWORD needed = GetFullPathNameW(wide, 0, nullptr, nullptr);
  if (needed == 0) return false;
  std::u16string buffer(needed, u'\0');
  const DWORD length =
      GetFullPathNameW(wide, needed, reinterpret_cast<LPWSTR>(buffer.data()), nullptr);
  // A result at or above the size asked for means the name changed between
  // the two calls (the current directory moved); treat it as a failure.
  if (length == 0 || length >= needed) return false;
  buffer.resize(length);
  out = buffer;
  return true;
}

void remove_file_spec(std::u16string& path) {
  // The routine only ever shortens the text, so the string's own terminated
  // buffer is room enough.
  PathRemoveFileSpecW(reinterpret_cast<LPWSTR>(path.data()));
  path.resize(std::char_traits<char16_t>::length(path.c_str()));
}

std::string remove_file_spec_ansi(const std::string& path) {
  char buffer[MAX_PATH] = {};
  std::strncpy(buffer, path.c_str(), MAX_PATH - 1);
  PathRemoveFileSpecA(buffer);
  return buffer;
}

std::string combine_path_ansi(const std::string& dir, const char* file) {
  char buffer[MAX_PATH] = {};
  if (!PathCombineA(buffer, dir.c_str(), file)) return {};
  return buffer;
}

}  // namespace os
