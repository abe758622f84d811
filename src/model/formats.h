// The output formats: one row each, holding every fact about a format that
// the rest of the program decides by. A format is its row here and its row
// writer; the switches over OutputFormat have no default, so the compiler
// names every other place a new one must be handled.
#pragma once

#include <cstdint>
#include <iterator>

#include "platform/os.h"

namespace qz {

// Each has its row in format_table, in id order.
enum OutputFormat : std::int32_t {
  OUTPUT_CONSOLE = 0,
  OUTPUT_CSV = 1,
  OUTPUT_VFL = 2,
  OUTPUT_TXT = 3,
  OUTPUT_M3U = 4,
  OUTPUT_M3U8 = 5,
  OUTPUT_JSON = 6,
};

// The header line the format's set-up writes before any row.
enum class FormatHeader : std::uint8_t {
  NONE,
  COLUMN_NAMES,  // each listed column's header, joined by commas
  FIXED,         // the row's header_text
};

// The columns the format's set-up leaves in the list, which the query asks
// the service for.
enum class FormatColumns : std::uint8_t {
  AS_CHOSEN,
  VFL_FIELDS,  // the filename, then the vfl value columns that were chosen
  FILENAME,    // the filename alone
};

// How a version-1 reply, which carries paths only, is written.
enum class V1Lines : std::uint8_t {
  PATHS,         // one path a line
  JSON_OBJECTS,  // one object of the key "filename" a line
};

struct FormatInfo {
  OutputFormat id;  // the row's own index
  // The switch that chooses the format for standard output, and the one
  // that also opens a file for it; null for the console.
  const char16_t* switch_name;
  const char16_t* export_switch;
  // Rows go through the export writer, and the columns are finalised for
  // an export: plain, never paged.
  bool exported;
  // The encoding of the export file.
  std::uint32_t file_code_page;
  // Standard output is written in UTF-8 when no file is open, instead of
  // the console's code page.
  bool stdout_utf8;
  // Dates are shown in the user's locale, so its date order is asked once
  // before worker threads format rows.
  bool locale_dates;
  // The service is asked which vfl values it has before the query.
  bool vfl_probes;
  V1Lines v1_lines;
  FormatHeader header;
  const char16_t* header_text;  // for FormatHeader::FIXED
  FormatColumns columns;
};

// One row per OutputFormat, in id order: id, switch, export switch,
// exported, file code page, UTF-8 standard output, locale dates, vfl
// probes, version-1 lines, header, header text, columns.
// clang-format off
inline constexpr FormatInfo format_table[] = {
  {OUTPUT_CONSOLE, nullptr, nullptr,        false, os::CP_UTF8_CODE, false, true,  false, V1Lines::PATHS,        FormatHeader::NONE,         nullptr, FormatColumns::AS_CHOSEN},
  {OUTPUT_CSV,     u"csv",  u"export-csv",  true,  os::CP_UTF8_CODE, false, true,  false, V1Lines::PATHS,        FormatHeader::COLUMN_NAMES, nullptr, FormatColumns::AS_CHOSEN},
  {OUTPUT_VFL,     u"vfl",  u"export-vfl",  true,  os::CP_UTF8_CODE, false, false, true,  V1Lines::PATHS,        FormatHeader::FIXED,
   u"Filename,Size,Date Modified,Date Created,Attributes\r\n",                                                                                       FormatColumns::VFL_FIELDS},
  {OUTPUT_TXT,     u"txt",  u"export-txt",  true,  os::CP_UTF8_CODE, false, false, false, V1Lines::PATHS,        FormatHeader::NONE,         nullptr, FormatColumns::FILENAME},
  {OUTPUT_M3U,     u"m3u",  u"export-m3u",  true,  os::CP_ANSI,      false, false, false, V1Lines::PATHS,        FormatHeader::NONE,         nullptr, FormatColumns::FILENAME},
  {OUTPUT_M3U8,    u"m3u8", u"export-m3u8", true,  os::CP_UTF8_CODE, false, false, false, V1Lines::PATHS,        FormatHeader::NONE,         nullptr, FormatColumns::FILENAME},
  // JSON is UTF-8 on standard output too, whatever the console's code page.
  {OUTPUT_JSON,    u"json", u"export-json", true,  os::CP_UTF8_CODE, true,  false, false, V1Lines::JSON_OBJECTS, FormatHeader::NONE,         nullptr, FormatColumns::AS_CHOSEN},
};
// clang-format on

inline constexpr int FORMAT_COUNT = static_cast<int>(std::size(format_table));

// The formats counted by a switch that names each one: a new format stops
// the build here until it has its case, and then below until it has its row.
constexpr int named_format_count() {
  int count = 0;
  for (std::int32_t code = 0; code <= FORMAT_COUNT; ++code) {
    switch (static_cast<OutputFormat>(code)) {
      case OUTPUT_CONSOLE:
      case OUTPUT_CSV:
      case OUTPUT_VFL:
      case OUTPUT_TXT:
      case OUTPUT_M3U:
      case OUTPUT_M3U8:
      case OUTPUT_JSON:
        ++count;
        break;
    }
  }
  return count;
}
static_assert(named_format_count() == FORMAT_COUNT, "every OutputFormat has its row");

constexpr bool format_rows_in_id_order() {
  for (int i = 0; i < FORMAT_COUNT; ++i) {
    if (format_table[i].id != i) return false;
  }
  return true;
}
static_assert(format_rows_in_id_order(), "format_table is indexed by OutputFormat");

// A format has its two switches exactly when its rows are exported: the
// console is what a run without either writes to.
constexpr bool format_switches_complete() {
  for (const FormatInfo& row : format_table) {
    const bool named = row.switch_name != nullptr && row.export_switch != nullptr;
    if (named != row.exported) return false;
  }
  return true;
}
static_assert(format_switches_complete(), "an exported format needs both its switches");

constexpr const FormatInfo& format_info(OutputFormat format) { return format_table[format]; }

}  // namespace qz
