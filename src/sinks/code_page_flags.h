// The flags text is converted to an 8-bit code page with: best-fit mapping
// off wherever the system takes flags, so that a character the code page
// cannot hold becomes its default character, never a look-alike that names
// another file.
#pragma once

#include <cstdint>

#include "platform/os.h"

namespace qz {

// UTF-8, UTF-7, GB18030, the ISO-2022 and ISCII pages and Symbol refuse
// every flag but their own; they have no best fit to turn off anyway.
constexpr std::uint32_t conversion_flags(std::uint32_t code_page) {
  const bool no_flags = code_page == 42 || (code_page >= 50220 && code_page <= 50229) ||
                        code_page == 54936 || (code_page >= 57002 && code_page <= 57011) ||
                        code_page == 65000 || code_page == os::CP_UTF8_CODE;
  return no_flags ? 0 : os::WC_NO_BEST_FIT;
}

}  // namespace qz
