// CSV, vfl, TXT, M3U and M3U8: set-up, field probes and rows.
#pragma once

#include <cstdint>
#include <string_view>

namespace qz {

struct Options;
struct ResultListV2;

// Header and column rebuild, after export_start; nothing for the console.
void export_format_setup(Options& options);
// The answer to the WM_USER 411 probe with this lParam (1, 4, 3, 6).
void apply_field_probe(Options& options, int kind, bool available);
// One row of item index for OutputFormat 1..5.
void write_export_row(Options& options, const ResultListV2& list, std::uint32_t index);
void write_csv_quoted(Options& options, std::u16string_view text);

}  // namespace qz
