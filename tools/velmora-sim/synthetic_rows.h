// Lists of any length made by one rule (--rows N), so that a test can know
// every byte of a reply of millions of rows without a database to match.
#pragma once

#include <cstdint>

#include "matching.h"
#include "result_lists.h"

namespace sim {

// Row i (from 0) is the file "r" + i in at least 7 decimal digits + ".txt"
// in the folder "C:\q": size i, the three dates and the recently-changed
// date all kSyntheticEpoch + i seconds, attributes 0x20, run count 0, no
// date run. Every query is answered with rows offset .. offset + max - 1,
// cut at the end; total_results is the number of rows.
inline constexpr std::uint64_t kSyntheticEpoch = 133500000000000000ull;

struct SyntheticQuery {
  std::uint32_t rows;
  const Query* query;
  std::uint32_t request_flags;  // the layout's bits (version 2)
  std::uint32_t offset;         // 0 for version 1
  std::uint32_t max_results;
  std::uint32_t sort;
};

Bytes build_rows_v2(const SyntheticQuery& q);
Bytes build_rows_v1(const SyntheticQuery& q);

}  // namespace sim
