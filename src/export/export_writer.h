// The buffered export file writer.
#pragma once

#include <cstddef>
#include <string_view>

#include "output/byte_row.h"

namespace qz {

struct Options;

// Creates (or truncates) the file; fatal error 5 when it cannot.
void export_open(Options& options, const char16_t* file_name);
// Allocates the 65536-byte buffer when a file is open.
void export_start(Options& options);
// One text: converted and buffered, or to write_text without a file.
void export_write(Options& options, std::u16string_view text);
void export_flush(Options& options);
// For rows written straight into the buffer as plain ASCII bytes, which
// every encoding of an export file keeps as they are: its free room (empty
// without a buffer), and the bytes of a row put there.
ByteRoom export_room(Options& options);
void export_commit(Options& options, std::size_t bytes);
// Bytes already in the file's encoding, after what is buffered.
void export_write_bytes(Options& options, const char* bytes, std::size_t size);
void export_close(Options& options);

}  // namespace qz
