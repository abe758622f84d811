// The output written the literal way, as a reference beside qz's own: every
// text converted on its own (a size query, then the bytes into a heap
// block) and handed to the system with its own WriteFile; one locale query
// per date. The export writer keeps its 64 KiB buffer, as the export file
// writer was first laid out, but still converts text by text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace qz {
struct Options;
struct ResultListV2;
}  // namespace qz

namespace bench {

// Console rows of the columns in options, to a redirected file.
void literal_console_rows(const wchar_t* path, qz::Options& options, const qz::ResultListV2& list,
                          UINT code_page);
// CSV (columns in options) or TXT rows, header included, in UTF-8.
void literal_export(const wchar_t* path, qz::Options& options, const qz::ResultListV2& list);
// Version-1 lines, sorted by path, to a redirected file.
void literal_v1_lines(const wchar_t* path, const std::byte* data, std::uint32_t size,
                      UINT code_page);

}  // namespace bench
