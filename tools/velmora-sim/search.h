// Running a query over the database: matching, sorting, offset and maximum.
#pragma once

#include <cstdint>
#include <vector>

#include "database.h"
#include "matching.h"
#include "run_counts.h"

namespace sim {

struct Hit {
  const Entry* entry;
  std::uint32_t run_count;  // the counts file's when it has one
};

struct SearchResult {
  std::uint32_t total = 0;  // every match, before offset and maximum
  std::vector<Hit> hits;
};

// Sort codes 1-26 in ascending/descending pairs; any other code sorts by name.
SearchResult run_search(const std::vector<Entry>& entries, const RunCounts& counts,
                        const Query& query, std::uint32_t sort, std::uint32_t offset,
                        std::uint32_t max_results);

}  // namespace sim
