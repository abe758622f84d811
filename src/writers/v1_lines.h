// Version-1 results as lines: the path, a backslash and the name (the name
// alone for an item flagged name-only), in the order received or re-sorted
// by path; with JSON each as an object of the one key "filename".
#pragma once

namespace qz {

struct Options;
struct Output;
struct ResultListV1;

void write_v1_items(const Options& options, Output& out, const ResultListV1& list);

}  // namespace qz
