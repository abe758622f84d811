// Column ids, the table that describes each column, the column list and
// sort codes.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

namespace qz {

enum ColumnId : std::uint32_t {
  COLUMN_FILENAME = 0,
  COLUMN_NAME = 1,
  COLUMN_PATH = 2,
  COLUMN_HIGHLIGHTED_FILENAME = 3,
  COLUMN_HIGHLIGHTED_NAME = 4,
  COLUMN_HIGHLIGHTED_PATH = 5,
  COLUMN_EXTENSION = 6,
  COLUMN_SIZE = 7,
  COLUMN_DATE_CREATED = 8,
  COLUMN_DATE_MODIFIED = 9,
  COLUMN_DATE_ACCESSED = 10,
  COLUMN_ATTRIBUTES = 11,
  COLUMN_FILE_LIST_FILENAME = 12,
  COLUMN_RUN_COUNT = 13,
  COLUMN_DATE_RUN = 14,
  COLUMN_DATE_RECENTLY_CHANGED = 15,
};

// How a version-2 list carries a column's value.
enum ValueKind : std::uint8_t {
  VALUE_TEXT,  // count, units, terminator
  VALUE_U32,
  VALUE_U64,
};

// Which formatter of the row writer and the CSV writer makes the value's
// cell or field.
enum ValueFormat : std::uint8_t {
  FORMAT_TEXT,  // the text as sent
  FORMAT_SIZE,
  FORMAT_DATE,
  FORMAT_ATTRIBUTES,
  FORMAT_RUN_COUNT,
};

struct ColumnInfo {
  ColumnId id;             // the row's own index
  const char16_t* header;  // also the CSV header name
  std::int32_t default_width;
  bool right_aligned;
  std::uint32_t request_bit;  // in RequestFlags
  ValueKind kind;
  ValueFormat format;
  // A name column's highlighted variant, a variant's plain column, or the
  // column itself when it has neither.
  ColumnId partner;
  bool highlighted;
  // The value fields of a vfl line after the filename: this column's place
  // among them (from 1) and the WM_USER 411 probe kind that asks whether the
  // service has it; 0 and 0 for the other columns.
  std::uint8_t vfl_field;
  std::uint8_t vfl_probe;
  // The key of the value in a JSON object; a variant shares its plain
  // column's key.
  const char16_t* json_key;
};

// One row per ColumnId, in id order: id, header, default width,
// right-aligned, request bit, kind, format, partner, highlighted, vfl field,
// vfl probe, JSON key.
// clang-format off
inline constexpr ColumnInfo column_table[] = {
  {COLUMN_FILENAME,              u"Filename",              47, false, 0x0004, VALUE_TEXT, FORMAT_TEXT,       COLUMN_HIGHLIGHTED_FILENAME,  false, 0, 0, u"filename"},
  {COLUMN_NAME,                  u"Name",                  30, false, 0x0001, VALUE_TEXT, FORMAT_TEXT,       COLUMN_HIGHLIGHTED_NAME,      false, 0, 0, u"name"},
  {COLUMN_PATH,                  u"Path",                  47, false, 0x0002, VALUE_TEXT, FORMAT_TEXT,       COLUMN_HIGHLIGHTED_PATH,      false, 0, 0, u"path"},
  {COLUMN_HIGHLIGHTED_FILENAME,  u"Filename",              47, false, 0x8000, VALUE_TEXT, FORMAT_TEXT,       COLUMN_FILENAME,              true,  0, 0, u"filename"},
  {COLUMN_HIGHLIGHTED_NAME,      u"Name",                  30, false, 0x2000, VALUE_TEXT, FORMAT_TEXT,       COLUMN_NAME,                  true,  0, 0, u"name"},
  {COLUMN_HIGHLIGHTED_PATH,      u"Path",                  47, false, 0x4000, VALUE_TEXT, FORMAT_TEXT,       COLUMN_PATH,                  true,  0, 0, u"path"},
  {COLUMN_EXTENSION,             u"Extension",             4,  false, 0x0008, VALUE_TEXT, FORMAT_TEXT,       COLUMN_EXTENSION,             false, 0, 0, u"extension"},
  {COLUMN_SIZE,                  u"Size",                  14, true,  0x0010, VALUE_U64,  FORMAT_SIZE,       COLUMN_SIZE,                  false, 1, 1, u"size"},
  {COLUMN_DATE_CREATED,          u"Date Created",          16, false, 0x0020, VALUE_U64,  FORMAT_DATE,       COLUMN_DATE_CREATED,          false, 3, 3, u"date_created"},
  {COLUMN_DATE_MODIFIED,         u"Date Modified",         16, false, 0x0040, VALUE_U64,  FORMAT_DATE,       COLUMN_DATE_MODIFIED,         false, 2, 4, u"date_modified"},
  {COLUMN_DATE_ACCESSED,         u"Date Accessed",         16, false, 0x0080, VALUE_U64,  FORMAT_DATE,       COLUMN_DATE_ACCESSED,         false, 0, 0, u"date_accessed"},
  {COLUMN_ATTRIBUTES,            u"Attributes",            4,  false, 0x0100, VALUE_U32,  FORMAT_ATTRIBUTES, COLUMN_ATTRIBUTES,            false, 4, 6, u"attributes"},
  {COLUMN_FILE_LIST_FILENAME,    u"File List Filename",    30, false, 0x0200, VALUE_TEXT, FORMAT_TEXT,       COLUMN_FILE_LIST_FILENAME,    false, 0, 0, u"file_list_filename"},
  {COLUMN_RUN_COUNT,             u"Run Count",             6,  true,  0x0400, VALUE_U32,  FORMAT_RUN_COUNT,  COLUMN_RUN_COUNT,             false, 0, 0, u"run_count"},
  {COLUMN_DATE_RUN,              u"Date Run",              16, false, 0x0800, VALUE_U64,  FORMAT_DATE,       COLUMN_DATE_RUN,              false, 0, 0, u"date_run"},
  {COLUMN_DATE_RECENTLY_CHANGED, u"Date Recently Changed", 16, false, 0x1000, VALUE_U64,  FORMAT_DATE,       COLUMN_DATE_RECENTLY_CHANGED, false, 0, 0, u"date_recently_changed"},
};
// clang-format on

inline constexpr int COLUMN_COUNT = static_cast<int>(std::size(column_table));
static_assert(COLUMN_COUNT <= 32, "a set of columns is one 32-bit word");

// Bit c set for every column c whose row passes the test.
template <typename Test>
constexpr std::uint32_t columns_where(Test test) {
  std::uint32_t columns = 0;
  for (const ColumnInfo& row : column_table) {
    if (test(row)) columns |= 1u << row.id;
  }
  return columns;
}

// A date column is one its row formats as a date.
inline constexpr std::uint32_t DATE_COLUMNS =
    columns_where([](const ColumnInfo& row) { return row.format == FORMAT_DATE; });
inline constexpr std::uint32_t HIGHLIGHTED_COLUMNS =
    columns_where([](const ColumnInfo& row) { return row.highlighted; });

constexpr bool is_date_column(std::uint32_t id) {
  return id < COLUMN_COUNT && ((DATE_COLUMNS >> id) & 1) != 0;
}
constexpr bool is_highlighted_column(std::uint32_t id) {
  return id < COLUMN_COUNT && ((HIGHLIGHTED_COLUMNS >> id) & 1) != 0;
}

// Each column's formatter alone, one byte a column, for the switches made
// once a cell.
inline constexpr std::array<ValueFormat, COLUMN_COUNT> column_formats = [] {
  std::array<ValueFormat, COLUMN_COUNT> formats{};
  for (const ColumnInfo& row : column_table) formats[row.id] = row.format;
  return formats;
}();

inline constexpr std::array<std::int32_t, COLUMN_COUNT> default_column_widths = [] {
  std::array<std::int32_t, COLUMN_COUNT> widths{};
  for (const ColumnInfo& row : column_table) widths[row.id] = row.default_width;
  return widths;
}();

inline constexpr int VFL_VALUE_COUNT = [] {
  int count = 0;
  for (const ColumnInfo& row : column_table) count += row.vfl_field != 0 ? 1 : 0;
  return count;
}();

// The vfl value columns in their field order, which is also the order their
// probes are sent in.
inline constexpr std::array<ColumnId, VFL_VALUE_COUNT> vfl_value_columns = [] {
  std::array<ColumnId, VFL_VALUE_COUNT> columns{};
  for (const ColumnInfo& row : column_table) {
    if (row.vfl_field != 0) columns[row.vfl_field - 1] = row.id;
  }
  return columns;
}();

inline constexpr std::array<int, VFL_VALUE_COUNT> vfl_probe_kinds = [] {
  std::array<int, VFL_VALUE_COUNT> kinds{};
  for (int i = 0; i < VFL_VALUE_COUNT; ++i) kinds[i] = column_table[vfl_value_columns[i]].vfl_probe;
  return kinds;
}();

// The ordered columns to show. Invariant: no id twice and every id a
// column's, so the list never needs more slots than there are columns.
struct ColumnList {
  std::uint32_t ids[COLUMN_COUNT] = {};
  std::int32_t count = 0;
};

int find_column(const ColumnList& list, std::uint32_t id);  // index or -1
void remove_column(ColumnList& list, std::uint32_t id);     // every entry equal to id
void add_column(ColumnList& list, std::uint32_t id);        // remove, then append

// Widths from switches and settings are kept within 0..200.
std::int32_t clamp_width(std::int32_t width);

// Sort codes 1..26: odd ascending, even descending.
std::uint32_t make_sort_ascending(std::uint32_t sort);
std::uint32_t make_sort_descending(std::uint32_t sort);

// The names of -sort and the -sort-<name> switches, tried in table order.
// Aliases share a code, and a code carries the service's own default
// direction, so they are not one per column: a table of their own.
struct SortName {
  const char16_t* name;
  std::uint32_t code;
};
inline constexpr int SORT_NAME_COUNT = 22;
extern const SortName sort_names[SORT_NAME_COUNT];

enum SizeFormat : std::uint32_t {
  SIZE_AUTO = 0,
  SIZE_BYTES = 1,
  SIZE_KB = 2,
  SIZE_MB = 3,
  SIZE_GB = 4,
};

enum DateFormat : std::uint32_t {
  DATE_AUTO = 0,
  DATE_ISO_LOCAL = 1,
  DATE_FILETIME = 2,
  DATE_ISO_UTC = 3,
};

}  // namespace qz
