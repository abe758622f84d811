// The buffered export file writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sinks/byte_row.h"

namespace qz {

struct RunState;

// Creates (or truncates) the file; fatal error 5 when it cannot.
void export_open(RunState& state, const char16_t* file_name);
// Allocates the 65536-byte buffer when a file is open; texts are written
// in code_page from then on.
void export_start(RunState& state, std::uint32_t code_page);
// One text: converted and buffered, or to write_text without a file.
void export_write(RunState& state, std::u16string_view text);
void export_flush(RunState& state);
// For rows written straight into the buffer as plain ASCII bytes, which
// every encoding of an export file keeps as they are: its free room (empty
// without a buffer), and the bytes of a row put there.
ByteRoom export_room(RunState& state);
void export_commit(RunState& state, std::size_t bytes);
// Bytes already in the file's encoding, after what is buffered.
void export_write_bytes(RunState& state, const char* bytes, std::size_t size);
void export_close(RunState& state);

}  // namespace qz
