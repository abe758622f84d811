// The floor: output that is already formatted, only converted and written
// in 64 KiB blocks with the same system calls qz uses.
#pragma once

#include <windows.h>

#include <string>

namespace bench {

void write_floor(const wchar_t* path, const std::u16string& text, UINT code_page);

}  // namespace bench
