// Result rows of a version-2 list in the current OutputFormat.
#pragma once

#include <cstdint>

namespace qz {

struct Options;
struct ResultListV2;
struct RunState;

void write_rows(const Options& options, RunState& state, const ResultListV2& list,
                std::uint32_t first, std::uint32_t count);

}  // namespace qz
