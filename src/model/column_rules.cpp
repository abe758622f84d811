// Sort direction and column finalisation over the Options record.
#include "model/column_rules.h"

#include "model/columns.h"
#include "model/options.h"

namespace qz {
namespace {

// Replaces every entry that is (or is not) a highlighted variant by its
// partner, in place; columns without a partner stay.
void replace_by_partners(ColumnList& list, bool highlighted) {
  for (int i = 0; i < list.count; ++i) {
    const ColumnInfo& row = column_table[list.ids[i]];
    if (row.highlighted == highlighted) list.ids[i] = row.partner;
  }
}

}  // namespace

void apply_sort_direction(Options& options) {
  if (options.sort_ascending > 0) {
    options.sort = make_sort_ascending(options.sort);
  } else if (options.sort_ascending < 0) {
    options.sort = make_sort_descending(options.sort);
  }
}

void finalise_default_and_highlight(Options& options) {
  ColumnList& list = options.columns;
  if (find_column(list, COLUMN_FILENAME) < 0 && find_column(list, COLUMN_NAME) < 0 &&
      find_column(list, COLUMN_PATH) < 0) {
    add_column(list, COLUMN_FILENAME);
  }
  if (options.highlight != 0) replace_by_partners(list, false);
}

void finalise_for_export(Options& options) {
  options.pause = 0;
  replace_by_partners(options.columns, true);
}

void apply_field_probe(Options& options, int kind, bool available) {
  if (!available) return;
  for (int i = 0; i < VFL_VALUE_COUNT; ++i) {
    if (vfl_probe_kinds[i] == kind) add_column(options.columns, vfl_value_columns[i]);
  }
}

}  // namespace qz
