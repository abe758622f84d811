// STUB: replaced by the front-end work.
#include "output/column_rules.h"
namespace qz {
void apply_sort_direction(Options&) {}
void finalise_default_and_highlight(Options&) {}
void finalise_for_export(Options&) {}
}  // namespace qz
