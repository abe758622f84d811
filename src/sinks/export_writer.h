// The buffered export file writer: its state and what it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/os.h"
#include "sinks/byte_row.h"
#include "sinks/byte_sink.h"
#include "sinks/console_text.h"

namespace qz {

// The buffered export file writer: the file's handle and buffer, which
// export_start allocates, and code_page, the file's encoding.
struct ExportWriter {
  ByteSink file{EXPORT_FILE};
  std::uint32_t code_page = os::CP_UTF8_CODE;
};

// Creates (or truncates) the file; fatal error 5 when it cannot.
void export_open(ExportWriter& writer, const char16_t* file_name);
// Allocates the 65536-byte buffer when a file is open; texts are written
// in code_page from then on.
void export_start(ExportWriter& writer, std::uint32_t code_page);
// One text: converted and buffered, or to write_text on the console
// without a file.
void export_write(ExportWriter& writer, ConsoleState& console, std::u16string_view text);
// A value of the results: as export_write, but a console shows its
// control units as '?' (write_value).
void export_write_value(ExportWriter& writer, ConsoleState& console, std::u16string_view text);
void export_flush(ExportWriter& writer);
// For rows written straight into the buffer as plain ASCII bytes, which
// every encoding of an export file keeps as they are: its free room (empty
// without a buffer), and the bytes of a row put there.
ByteRoom export_room(ExportWriter& writer);
void export_commit(ExportWriter& writer, std::size_t bytes);
// Bytes already in the file's encoding, after what is buffered.
void export_write_bytes(ExportWriter& writer, const char* bytes, std::size_t size);
void export_close(ExportWriter& writer);

}  // namespace qz
