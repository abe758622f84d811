// Version-1 results as lines: the path, a backslash and the name (the name
// alone for an item flagged name-only), in the order received or re-sorted
// by path.
#pragma once

namespace qz {

struct Options;
struct ResultListV1;

void write_v1_items(Options& options, const ResultListV1& list);

}  // namespace qz
