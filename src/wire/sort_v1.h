// The local re-sort of a version-1 list by path.
#pragma once

#include <cstdint>
#include <vector>

#include "wire/result_list_v1.h"

namespace qz {

// Record indices in the order of compare_v1_items; records that compare
// equal keep the order they were received in. Up to `helpers` threads
// beside the calling one share the work.
std::vector<std::uint32_t> order_by_path(const ResultListV1& list, int helpers = 0);

}  // namespace qz
