// Result rows of a version-2 list in the current OutputFormat.
#pragma once

#include <cstdint>

namespace qz {

struct Options;
struct Output;
struct ResultListV2;
class RowSink;

// Rows [first, first + count) that the list holds; returns how many were
// written, fewer once the reader of redirected output has gone.
std::uint32_t write_rows(const Options& options, Output& out, const ResultListV2& list,
                         std::uint32_t first, std::uint32_t count);
// The same rows as console rows into `sink`, by the calling thread.
std::uint32_t write_rows_to(RowSink& sink, const Options& options, Output& out,
                            const ResultListV2& list, std::uint32_t first, std::uint32_t count);

}  // namespace qz
