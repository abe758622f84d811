// The profile (INI) routines.
#include <windows.h>

#include "platform/os.h"

namespace os {

std::uint32_t profile_read(const char* path, const char* section, const char* key,
                           std::string& value) {
  char buffer[PROFILE_VALUE_BYTES] = {};
  // No default: a missing key reads as an empty value.
  const DWORD length =
      GetPrivateProfileStringA(section, key, nullptr, buffer, PROFILE_VALUE_BYTES, path);
  value.assign(buffer, length);
  return length;
}

bool profile_write(const char* path, const char* section, const char* key, const char* value) {
  return WritePrivateProfileStringA(section, key, value, path) != 0;
}

}  // namespace os
