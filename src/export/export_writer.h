// The buffered export file writer.
#pragma once

#include <string_view>

namespace qz {

struct Options;

// Creates (or truncates) the file; fatal error 5 when it cannot.
void export_open(Options& options, const char16_t* file_name);
// Allocates the 65536-byte buffer when a file is open.
void export_start(Options& options);
// One text: converted and buffered, or to write_text without a file.
void export_write(Options& options, std::u16string_view text);
void export_flush(Options& options);
void export_close(Options& options);

}  // namespace qz
