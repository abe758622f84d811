// What the user asked for: every option, from the settings file and the
// command line, and the search text they make. What a run holds while it
// goes on is kept by the layers that use it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/columns.h"
#include "model/formats.h"

namespace qz {

inline constexpr int TEXT_FIELD_UNITS = 260;     // names, paths, formatted values
inline constexpr int SEARCH_TEXT_UNITS = 65536;  // SearchText and FilterText

struct Options {
  // Matching.
  std::uint32_t match_case = 0;
  std::uint32_t match_whole_word = 0;
  std::uint32_t match_path = 0;
  std::uint32_t match_diacritics = 0;

  // Service.
  char16_t instance[TEXT_FIELD_UNITS] = {};
  std::uint32_t max_results = 0xFFFFFFFFu;
  std::uint32_t offset = 0;
  std::uint32_t timeout = 0;
  // Milliseconds from the query's acceptance to its reply; 0 waits for ever.
  std::uint32_t reply_timeout = 0;
  std::uint32_t ipc_versions = 0xFFFFFFFFu;

  // Run control.
  std::uint32_t empty_search_help = 0;
  std::uint32_t hide_empty_search_results = 0;
  std::uint32_t save_settings = 0;
  std::uint32_t get_result_count = 0;
  // Nothing is written: the exit code says whether anything matched.
  std::uint32_t has_results = 0;

  // Presentation.
  std::uint32_t sort = 1;
  std::int32_t sort_ascending = 0;
  std::uint32_t highlight = 0;
  std::uint32_t highlight_color = 10;
  std::uint32_t digit_grouping = 1;
  std::uint32_t size_leading_zero = 0;
  std::uint32_t run_count_leading_zero = 0;
  // Any number is kept as given and saved back so; one that names no format
  // shows as SIZE_BYTES and DATE_AUTO do.
  SizeFormat size_format = SIZE_BYTES;
  DateFormat date_format = DATE_AUTO;
  std::uint32_t pause = 0;
  OutputFormat output_format = OUTPUT_CONSOLE;
  // Redirected standard output is UTF-8 rather than the console's code page.
  std::uint32_t utf8_output = 0;

  ColumnList columns;
  std::array<std::int32_t, COLUMN_COUNT> column_widths = default_column_widths;
  std::uint16_t column_colors[COLUMN_COUNT] = {};
  std::uint16_t column_color_set[COLUMN_COUNT] = {};

  // Search text: written through search_pos, never at or past unit 65535
  // while the command line is read; terminated afterwards.
  std::vector<char16_t> search_text;
  std::size_t search_pos = 0;
  // Filter text: always terminated.
  std::vector<char16_t> filter_text;

  // Threads that format a long run of rows beside the one that writes them
  // (0: as many as the processors allow, up to four).
  std::int32_t row_workers = 0;
};

}  // namespace qz
