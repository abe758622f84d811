// The one record of process lifetime: every option and all run state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "output/columns.h"
#include "output/local_time.h"
#include "platform/os.h"

namespace qz {

inline constexpr int TEXT_FIELD_UNITS = 260;      // names, paths, formatted values
inline constexpr int SEARCH_TEXT_UNITS = 65536;   // SearchText and FilterText

// Redirected output waiting to be written: a fixed block, allocated with
// the first text, of which the first `size` bytes are held.
struct PendingBytes {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  bool empty() const { return size == 0; }
};

// Standard output as probed at start-up, and the attribute being written in.
struct ConsoleState {
  os::Handle output_handle = 0;
  bool output_is_console = false;
  std::int32_t console_width = 80;
  std::int32_t window_rows = 25;
  std::int32_t buffer_rows = 25;
  std::int32_t window_left = 0;
  std::int32_t cursor_row = 0;
  std::uint32_t current_attribute = 7;
  std::uint32_t default_attribute = 7;

  // Set by the row writer for the column being written.
  bool column_color_active = false;
  std::uint16_t column_color = 0;

  // The code page of redirected output, asked once at probe time, and
  // whether every unit below 0x80 converts to itself in it.
  std::uint32_t code_page = 0;
  bool code_page_ascii = true;

  // Bytes for redirected output not yet handed to the system; flushed
  // before anything else reaches the process's output or error handles.
  PendingBytes pending;
  // Set once a write to redirected output failed (the reader went away);
  // from then on nothing more is produced.
  bool output_closed = false;
};

// The Pager's view; line_cells exists only while a page is shown.
struct PagerState {
  std::int32_t page_top = 0;
  std::int32_t scroll_x = 0;
  std::int32_t widest_line = 0;
  std::int32_t status_row = 0;
  std::vector<os::Cell> line_cells;
  bool line_active = false;   // the text primitives write into line_cells
  std::int32_t line_x = 0;
  os::Handle input_handle = 0;
};

// The buffered export file writer.
struct ExportWriter {
  os::Handle export_file = os::INVALID_HANDLE;
  std::unique_ptr<char[]> export_buffer;   // 65536 bytes once export_start ran
  char* export_pos = nullptr;
  std::int32_t export_free = 0;            // 65536 means empty
};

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
  std::uint32_t ipc_versions = 0xFFFFFFFFu;
  os::WindowHandle service_window = 0;
  os::WindowHandle reply_window = 0;
  os::Handle user32_module = 0;

  // Run control.
  std::uint32_t empty_search_help = 0;
  std::uint32_t hide_empty_search_results = 0;
  std::uint32_t save_settings = 0;
  std::uint32_t get_result_count = 0;

  // Presentation.
  std::uint32_t sort = 1;
  std::int32_t sort_ascending = 0;
  std::uint32_t highlight = 0;
  std::uint32_t highlight_color = 10;
  std::uint32_t digit_grouping = 1;
  std::uint32_t size_leading_zero = 0;
  std::uint32_t run_count_leading_zero = 0;
  std::uint32_t size_format = 1;
  std::uint32_t date_format = 0;
  std::uint32_t pause = 0;
  std::int32_t output_format = OUTPUT_CONSOLE;

  ColumnList columns;
  std::int32_t column_widths[COLUMN_COUNT] = {47, 30, 47, 47, 30, 47, 4, 14,
                                              16, 16, 16, 4,  30, 6,  16, 16};
  std::uint16_t column_colors[COLUMN_COUNT] = {};
  std::uint16_t column_color_set[COLUMN_COUNT] = {};

  // Search text: written through search_pos, never at or past unit 65535
  // while the command line is read; terminated afterwards.
  std::vector<char16_t> search_text;
  std::size_t search_pos = 0;
  // Filter text: always terminated.
  std::vector<char16_t> filter_text;

  // Rows written by the current write_rows call.
  std::int32_t rows_written = 0;
  // Threads that format a long run of rows beside the one that writes them
  // (0: as many as the processors allow, up to four).
  std::int32_t row_workers = 0;

  // The locale's date order, asked once per run, and the zone offsets
  // already asked, for the dates still to come.
  DateMemo dates;

  ConsoleState console;
  PagerState pager;
  ExportWriter exporter;
};

}  // namespace qz
