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
#include "model/fatal.h"
#include "platform/os.h"

namespace qz {

// How a ByteSink lets its held bytes go.
enum class SinkRelease : std::uint8_t {
  // Each whole block as soon as it is whole, the rest when flushed: every
  // write but the last is one block.
  WHOLE_BLOCKS,
  // All of them when the next piece does not fit; a piece of a whole buffer
  // or more is then written on its own, not copied.
  WHEN_FULL,
};

struct SinkPolicy {
  std::size_t block;     // the size of a whole write
  std::size_t capacity;  // bytes held at most
  SinkRelease release;
  // A failed or short write ends the run with this fatal error; with 0 the
  // sink closes instead, and nothing more is written.
  int fatal_error;
};

// Redirected standard output: two blocks, written a whole block at a time.
inline constexpr SinkPolicy REDIRECTED_OUTPUT{65536, 2 * 65536, SinkRelease::WHOLE_BLOCKS, 0};
// An export file: one buffer; a failed write would leave a truncated file.
inline constexpr SinkPolicy EXPORT_FILE{65536, 65536, SinkRelease::WHEN_FULL,
                                        ERROR_WRITE_OUTPUT_FILE};

// Bytes held for one handle until they are written (sinks/byte_sink.h).
struct ByteSink {
  explicit ByteSink(const SinkPolicy& sink_policy) : policy(sink_policy) {}
  SinkPolicy policy;
  os::Handle handle = os::INVALID_HANDLE;
  std::unique_ptr<char[]> bytes;  // policy.capacity bytes once started
  std::size_t size = 0;           // the first `size` bytes are held
  bool closed = false;            // a write failed and fatal_error is 0
  // The file still holds what an earlier run left; it is emptied just
  // before the first write, or when the sink closes having written nothing.
  bool truncate_pending = false;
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

  // Bytes for redirected output (to output_handle, given it at probe
  // time) not yet handed to the system, its buffer allocated with the
  // first text; flushed before anything else reaches the process's output
  // or error handles. Closed once a write to it failed (the reader went
  // away): from then on nothing more is produced.
  ByteSink redirected{REDIRECTED_OUTPUT};
};

// The Pager's view; line_cells, the cells of the row being drawn, exist
// only while a page is shown.
struct PagerState {
  std::int32_t page_top = 0;
  std::int32_t scroll_x = 0;
  std::int32_t widest_line = 0;
  std::int32_t status_row = 0;
  std::vector<os::Cell> line_cells;
  os::Handle input_handle = 0;
};

// The buffered export file writer: the file's handle and buffer, which
// export_start allocates, and code_page, the file's encoding.
struct ExportWriter {
  ByteSink file{EXPORT_FILE};
  std::uint32_t code_page = os::CP_UTF8_CODE;
};

struct RunState {
  // The service's window, once found, and the window its replies come to.
  os::WindowHandle service_window = 0;
  os::WindowHandle reply_window = 0;
  os::Handle user32_module = 0;
  // Set once a result list was handled: from then on the run's output is
  // complete, whatever the conversation does next.
  bool reply_handled = false;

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
