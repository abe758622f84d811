// Helpers shared by the parts of the test double; not for tests.
#pragma once

#include <cstddef>
#include <string>

#include "fake_os.h"

namespace fake::detail {

// Puts text into the console's cells at the cursor in the current
// attribute, as processed console output does (CR, LF, wrap, scroll).
void put_console_text(const char16_t* text, std::size_t units);

// The UTF-16 of a path given to an ANSI or wide routine, as a map key.
std::string key_of(const char16_t* name);

}  // namespace fake::detail
