// Sort direction and column finalisation over the Options record.
#include "model/column_rules.h"

#include "model/columns.h"
#include "model/options.h"

namespace qz {
namespace {

// Replaces every entry equal to a key of the pairs by its partner, in place.
void replace_ids(ColumnList& list, const std::uint32_t (&from)[3], const std::uint32_t (&to)[3]) {
  for (int i = 0; i < list.count; ++i) {
    for (int k = 0; k < 3; ++k) {
      if (list.ids[i] == from[k]) {
        list.ids[i] = to[k];
        break;
      }
    }
  }
}

constexpr std::uint32_t kPlain[3] = {COLUMN_FILENAME, COLUMN_NAME, COLUMN_PATH};
constexpr std::uint32_t kHighlighted[3] = {COLUMN_HIGHLIGHTED_FILENAME, COLUMN_HIGHLIGHTED_NAME,
                                           COLUMN_HIGHLIGHTED_PATH};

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
  if (options.highlight != 0) replace_ids(list, kPlain, kHighlighted);
}

void finalise_for_export(Options& options) {
  options.pause = 0;
  replace_ids(options.columns, kHighlighted, kPlain);
}

}  // namespace qz
