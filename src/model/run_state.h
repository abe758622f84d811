// What one run holds while it goes on: handles, windows, output buffers,
// the console as probed, the Pager's view, the export file, the dates
// learned so far. The options say what the user asked for; this record is
// how the run is carrying it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/local_time.h"
#include "platform/os.h"

namespace qz {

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
  bool line_active = false;  // the text primitives write into line_cells
  std::int32_t line_x = 0;
  os::Handle input_handle = 0;
};

// The buffered export file writer; code_page is the file's encoding.
struct ExportWriter {
  os::Handle export_file = os::INVALID_HANDLE;
  std::unique_ptr<char[]> export_buffer;  // 65536 bytes once export_start ran
  char* export_pos = nullptr;
  std::int32_t export_free = 0;  // 65536 means empty
  std::uint32_t code_page = os::CP_UTF8_CODE;
};

struct RunState {
  // The service's window, once found, and the window its replies come to.
  os::WindowHandle service_window = 0;
  os::WindowHandle reply_window = 0;
  os::Handle user32_module = 0;

  // Rows written by the current write_rows call.
  std::int32_t rows_written = 0;

  // The locale's date order, asked once per run, and the zone offsets
  // already asked, for the dates still to come.
  DateMemo dates;

  ConsoleState console;
  PagerState pager;
  ExportWriter exporter;
};

}  // namespace qz
