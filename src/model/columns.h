// Column ids, the per-column tables, the column list and sort codes.
#pragma once

#include <cstdint>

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

inline constexpr int COLUMN_COUNT = 16;

// Header texts, also the CSV header names.
extern const char16_t* const column_headers[COLUMN_COUNT];
extern const bool column_right_aligned[COLUMN_COUNT];
inline constexpr std::int32_t default_column_widths[COLUMN_COUNT] = {
    47, 30, 47, 47, 30, 47, 4, 14, 16, 16, 16, 4, 30, 6, 16, 16};

// The ordered columns to show. Invariant: no id twice, every id 0..15.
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

struct SortName {
  const char16_t* name;
  std::uint32_t code;
};
inline constexpr int SORT_NAME_COUNT = 22;
extern const SortName sort_names[SORT_NAME_COUNT];

enum OutputFormat : std::int32_t {
  OUTPUT_CONSOLE = 0,
  OUTPUT_CSV = 1,
  OUTPUT_VFL = 2,
  OUTPUT_TXT = 3,
  OUTPUT_M3U = 4,
  OUTPUT_M3U8 = 5,
};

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
