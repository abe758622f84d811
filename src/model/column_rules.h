// Sort direction and column finalisation over the Options record.
#pragma once

namespace qz {

struct Options;

void apply_sort_direction(Options& options);
// The default filename column, then the highlighted variants.
void finalise_default_and_highlight(Options& options);
// For any export format: pause off, highlighted variants back to plain.
void finalise_for_export(Options& options);
// The answer to the service's field probe of this kind (1, 4, 3, 6): a vfl
// value it has is added to the columns.
void apply_field_probe(Options& options, int kind, bool available);

}  // namespace qz
