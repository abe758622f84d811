// Column ids, the table that describes each column, the column list and
// sort codes.
#include "model/columns.h"

namespace qz {

namespace {

constexpr bool rows_in_id_order() {
  for (int id = 0; id < COLUMN_COUNT; ++id) {
    if (column_table[id].id != static_cast<std::uint32_t>(id)) return false;
  }
  return true;
}
static_assert(rows_in_id_order(), "column_table is indexed by ColumnId");

}  // namespace

// Searched in this order; the first matching name wins.
const SortName sort_names[SORT_NAME_COUNT] = {
    {u"name", 1},
    {u"path", 3},
    {u"size", 6},
    {u"extension", 7},
    {u"ext", 7},
    {u"date-created", 12},
    {u"dc", 12},
    {u"date-modified", 14},
    {u"dm", 14},
    {u"attributes", 15},
    {u"attribs", 15},
    {u"attrib", 15},
    {u"file-list-file-name", 17},
    {u"run-count", 20},
    {u"recent-change", 22},
    {u"date-recently-changed", 22},
    {u"rc", 22},
    {u"drc", 22},
    {u"date-accessed", 24},
    {u"da", 24},
    {u"date-run", 26},
    {u"daterun", 26},
};

int find_column(const ColumnList& list, std::uint32_t id) {
  for (int i = 0; i < list.count; ++i) {
    if (list.ids[i] == id) return i;
  }
  return -1;
}

void remove_column(ColumnList& list, std::uint32_t id) {
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    if (list.ids[i] != id) list.ids[kept++] = list.ids[i];
  }
  list.count = kept;
}

void add_column(ColumnList& list, std::uint32_t id) {
  // Only ids 0..15, each once, so the 16 slots always suffice.
  if (id >= static_cast<std::uint32_t>(COLUMN_COUNT)) return;
  remove_column(list, id);
  if (list.count >= COLUMN_COUNT) return;
  list.ids[list.count++] = id;
}

std::int32_t clamp_width(std::int32_t width) {
  if (width < 0) return 0;
  if (width > 200) return 200;
  return width;
}

std::uint32_t make_sort_ascending(std::uint32_t sort) {
  if (sort >= 2 && sort <= 26 && sort % 2 == 0) return sort - 1;
  return sort;
}

std::uint32_t make_sort_descending(std::uint32_t sort) {
  if (sort >= 1 && sort <= 25 && sort % 2 == 1) return sort + 1;
  return sort;
}

}  // namespace qz
