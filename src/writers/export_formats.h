// CSV, vfl, TXT, M3U, M3U8 and JSON: set-up, field probes and rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sinks/byte_row.h"

namespace qz {

struct Options;
struct Output;
struct RowContext;

// Columns and header as the format's row says, after export_start.
void export_format_setup(Options& options, Output& out);
// One row of item index for OutputFormat 1..6.
void write_export_row(const RowContext& row, Output& out, std::uint32_t index);
// The same row as plain bytes into `room`, for a thread of its own: false
// when it cannot be written so (write_export_row then writes it).
bool export_row_as_bytes(const RowContext& row, std::uint32_t index, ByteRoom room,
                         std::size_t& size);
// One CSV field in quotes, every quote doubled, as one text.
void write_csv_quoted(Output& out, std::u16string_view text);
// One JSON string in quotes, escaped, as one text.
void write_json_quoted(Output& out, std::u16string_view text);
// A JSON object whose one key is "filename", as one line.
void write_json_filename(Output& out, std::u16string_view filename);

}  // namespace qz
