// Code-page conversion.
#include <windows.h>

#include "platform/os.h"

namespace os {

int wide_to_multibyte(std::uint32_t code_page, const char16_t* text, int units, char* out,
                      int out_size, std::uint32_t flags) {
  // The last two arguments stay null because a UTF-8 conversion fails when given a default
  // character or a used-default flag.
  return WideCharToMultiByte(code_page, flags, reinterpret_cast<LPCWCH>(text), units, out, out_size,
                             nullptr, nullptr);
}

int multibyte_to_wide(std::uint32_t code_page, const char* text, int bytes, char16_t* out,
                      int out_size) {
  // With flags 0, malformed bytes do not by themselves make the call fail.
  return MultiByteToWideChar(code_page, 0, text, bytes, reinterpret_cast<LPWSTR>(out), out_size);
}

}  // namespace os
