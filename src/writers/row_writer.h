// Result rows of a version-2 list in the current OutputFormat.
#pragma once

#include <cstdint>

namespace qz {

struct Options;
struct ResultListV2;
struct RunState;
class RowSink;

void write_rows(const Options& options, RunState& state, const ResultListV2& list,
                std::uint32_t first, std::uint32_t count);
// The same rows as console rows into `sink`, by the calling thread.
void write_rows_to(RowSink& sink, const Options& options, RunState& state, const ResultListV2& list,
                   std::uint32_t first, std::uint32_t count);

}  // namespace qz
