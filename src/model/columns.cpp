// Column ids, the table that describes each column, the column list and
// sort codes.
#include "model/columns.h"

#include <string_view>

namespace qz {

namespace {

constexpr bool rows_in_id_order() {
  for (int id = 0; id < COLUMN_COUNT; ++id) {
    if (column_table[id].id != static_cast<std::uint32_t>(id)) return false;
  }
  return true;
}
static_assert(rows_in_id_order(), "column_table is indexed by ColumnId");

// A highlighted variant goes back to its plain column for an export, and the
// width and colour switches reach both: each must name the other, and the
// two must agree on the value, its header and its key.
constexpr bool variants_match_their_plain_columns() {
  for (const ColumnInfo& row : column_table) {
    if (row.partner >= COLUMN_COUNT) return false;
    const ColumnInfo& partner = column_table[row.partner];
    if (partner.partner != row.id) return false;
    if (row.partner == row.id) {
      if (row.highlighted) return false;
      continue;
    }
    const bool same = std::u16string_view(partner.header) == std::u16string_view(row.header) &&
                      partner.default_width == row.default_width && partner.kind == row.kind &&
                      partner.format == row.format &&
                      std::u16string_view(partner.json_key) == std::u16string_view(row.json_key);
    if (!same || partner.highlighted == row.highlighted) return false;
  }
  return true;
}
static_assert(variants_match_their_plain_columns(), "a variant and its column name each other");

// The row writer and the CSV writer read each formatter's value with one
// reader; a column of another kind would come out empty.
constexpr ValueKind kind_read_by(ValueFormat format) {
  ValueKind kind = VALUE_TEXT;
  switch (format) {
    case FORMAT_TEXT:
      kind = VALUE_TEXT;
      break;
    case FORMAT_SIZE:
    case FORMAT_DATE:
      kind = VALUE_U64;
      break;
    case FORMAT_ATTRIBUTES:
    case FORMAT_RUN_COUNT:
      kind = VALUE_U32;
      break;
  }
  return kind;
}

constexpr bool formatters_get_their_kind() {
  for (const ColumnInfo& row : column_table) {
    if (row.kind != kind_read_by(row.format)) return false;
  }
  return true;
}
static_assert(formatters_get_their_kind(), "each formatter gets the kind of value it reads");

// Each place of the vfl line holds one column, which has a probe; a place
// taken twice would lose a column from vfl_value_columns.
constexpr bool vfl_places_each_once() {
  std::uint32_t places = 0;
  for (const ColumnInfo& row : column_table) {
    if (row.vfl_field == 0) {
      if (row.vfl_probe != 0) return false;
      continue;
    }
    if (row.vfl_field > VFL_VALUE_COUNT || row.vfl_probe == 0) return false;
    const std::uint32_t place = 1u << row.vfl_field;
    if ((places & place) != 0) return false;
    places |= place;
  }
  return true;
}
static_assert(vfl_places_each_once(), "each vfl place holds one column with a probe");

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
  // Only columns' ids, each once, so the slots always suffice.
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
