// The measured cases: qz's own path, its floor and the literal way, each
// writing one output file from the same list.
#pragma once

#include <windows.h>

#include <string>

#include "synthetic_list.h"

namespace bench {

enum class Kind { CONSOLE_ROWS, CSV_EXPORT, TXT_EXPORT, JSON_EXPORT, V1_LINES };

struct Case {
  const char* name;
  Kind kind;
  double target;  // greatest qz / floor ratio allowed
};

// Workers formatting qz's rows beside the writing thread (0: as many as
// the processors allow).
void set_row_workers(int workers);

ListBytes build_case_list(const Case& c, std::uint32_t rows);
// The code page the output file is written in.
UINT case_code_page(const Case& c);
// Whether the case has a literal way to measure beside qz.
bool has_literal(const Case& c);

// Each writes the case's whole output to path and returns the milliseconds
// taken, the file's creation and closing included.
double run_qz(const Case& c, const ListBytes& list, const std::wstring& path);
double run_floor(const Case& c, const std::u16string& text, const std::wstring& path);
double run_literal(const Case& c, const ListBytes& list, const std::wstring& path);

}  // namespace bench
