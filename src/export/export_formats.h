// CSV, vfl, TXT, M3U and M3U8: set-up, field probes and rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/byte_row.h"

namespace qz {

struct DateMemo;
struct Options;
struct ResultListV2;

// Header and column rebuild, after export_start; nothing for the console.
void export_format_setup(Options& options);
// The answer to the WM_USER 411 probe with this lParam (1, 4, 3, 6).
void apply_field_probe(Options& options, int kind, bool available);
// One row of item index for OutputFormat 1..5.
void write_export_row(Options& options, const ResultListV2& list, std::uint32_t index);
// The same row as plain bytes into `room`, for a thread of its own: false
// when it cannot be written so (write_export_row then writes it).
bool export_row_as_bytes(const Options& options, DateMemo& dates, const ResultListV2& list,
                         std::uint32_t index, ByteRoom room, std::size_t& size);
void write_csv_quoted(Options& options, std::u16string_view text);

}  // namespace qz
