// The rows of a version-2 list: console rows through the text primitives or
// as bytes, export rows, and long runs of rows formatted on worker threads.
#include "writers/row_writer.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "model/formats.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "sinks/highlight.h"
#include "sinks/row_sink.h"
#include "wire/result_list.h"
#include "writers/export_formats.h"
#include "writers/format.h"
#include "writers/output.h"
#include "writers/row_blocks.h"
#include "writers/row_context.h"

namespace qz {

namespace {

// The cell text of one column, or false when the list does not carry it.
// Formatted values go into `buffer`; texts are read in place.
bool cell_text(const RowContext& row, const ItemValues& values, std::uint32_t id, char16_t* buffer,
               std::u16string_view& text) {
  const Options& options = row.options;
  std::uint64_t wide = 0;
  std::uint32_t narrow = 0;
  std::size_t length = 0;
  switch (column_formats[id]) {
    case FORMAT_SIZE:
      if (!u64_value(values, id, wide)) return false;
      if (wide == NO_VALUE && (values.flags & ITEM_FOLDER)) {
        text = u"<DIR>";
        return true;
      }
      length = format_size(options, buffer, wide);
      break;
    case FORMAT_DATE:
      if (!u64_value(values, id, wide)) return false;
      length = format_date(options, row.dates, buffer, wide);
      break;
    case FORMAT_ATTRIBUTES:
      if (!u32_value(values, id, narrow)) return false;
      length = format_attributes(buffer, narrow);
      break;
    case FORMAT_RUN_COUNT:
      if (!u32_value(values, id, narrow)) return false;
      length = format_grouped(options, buffer, narrow);
      break;
    case FORMAT_TEXT:
      return text_value(row.list, values, id, text, row.scratch);
  }
  text = std::u16string_view(buffer, length);
  return true;
}

char fill_for(const Options& options, std::uint32_t id) {
  if (options.digit_grouping) return ' ';
  if (id == COLUMN_SIZE && options.size_leading_zero) return '0';
  if (id == COLUMN_RUN_COUNT && options.run_count_leading_zero) return '0';
  return ' ';
}

// Running totals of one row: the width the grid asks for so far and the
// characters really written, so an overlong value is absorbed later.
struct RowTotals {
  std::int64_t expected = 0;
  std::int64_t actual = 0;
};

// A row's pieces through the text primitives, to the console or redirected
// output.
struct PrimitiveSink {
  const Options& options;
  ConsoleState& console;
  // The colour the rest of a highlighted value returns to, when the
  // column has one.
  bool colored = false;
  std::uint16_t color = 0;
  void text(std::u16string_view text) { write_text(console, text); }
  void value(std::u16string_view text) { write_value(console, text); }
  void fill(std::uint32_t count, char fill) { write_fill(console, count, fill); }
  void attribute(std::uint32_t attribute) { set_attribute(console, attribute); }
  // A highlight the value leaves on ends with it, so that it runs into
  // no later column or row, nor stays set on the console after the run.
  void highlighted(std::u16string_view text) {
    const std::uint32_t base = colored ? color : console.default_attribute;
    if (write_highlighted(console, text, options.highlight_color, base)) attribute(base);
  }
  void column_color(bool active, std::uint16_t column_color) {
    colored = active;
    if (active) color = column_color;
  }
  void end_row() {
    column_color(false, 0);
    text(u"\r\n");
  }
};

// A row as plain bytes: never coloured.
struct ByteRowSink : ByteRow {
  using ByteRow::ByteRow;
  void column_color(bool, std::uint16_t) {}
  void end_row() { text(u"\r\n"); }
};

template <typename Sink>
void pad_to_grid(Sink& sink, RowTotals& totals, std::int64_t width, std::int64_t length,
                 char fill) {
  std::int64_t missing = (totals.expected + width) - (totals.actual + length);
  if (missing <= 0) return;
  sink.fill(static_cast<std::uint32_t>(missing), fill);
  totals.actual += missing;
}

template <typename Sink>
void write_column(const RowContext& row, Sink& sink, const ItemValues& values, int position,
                  RowTotals& totals) {
  const Options& options = row.options;
  const std::uint32_t id = options.columns.ids[position];
  const std::int64_t width = options.column_widths[id];
  if (position > 0) {
    sink.text(u" ");
    ++totals.expected;
    ++totals.actual;
  }
  sink.column_color(false, 0);
  char16_t buffer[TEXT_FIELD_UNITS];
  std::u16string_view text;
  if (!cell_text(row, values, id, buffer, text)) return;

  // Only the fill and the value carry the column's colour, not the separator.
  const bool coloured = row.console.colors_shown && options.column_color_set[id];
  if (coloured) {
    sink.attribute(options.column_colors[id]);
    sink.column_color(true, options.column_colors[id]);
  }
  const bool highlighted = is_highlighted_column(id);
  const bool right = column_table[id].right_aligned && !(!text.empty() && text[0] == u'<');
  const std::int64_t length = highlighted ? display_length(text) : text.size();
  if (right) pad_to_grid(sink, totals, width, length, fill_for(options, id));
  if (highlighted) {
    sink.highlighted(text);
  } else {
    sink.value(text);
  }
  if (!right && position + 1 < options.columns.count) {
    pad_to_grid(sink, totals, width, length, ' ');
  }
  totals.expected += width;
  totals.actual += length;
  if (coloured) sink.attribute(row.console.default_attribute);
}

template <typename Sink>
void write_console_cells(const RowContext& row, Sink& sink, const ItemValues& values) {
  RowTotals totals;
  for (int position = 0; position < row.options.columns.count; ++position) {
    write_column(row, sink, values, position, totals);
  }
  sink.end_row();
}

template <typename Sink>
void write_console_row(const RowContext& row, Sink& sink, std::uint32_t index) {
  ItemValues values;
  locate_values(row.list, index, values);
  write_console_cells(row, sink, values);
}

// Plain ASCII rows of redirected output go straight into its pending bytes.
bool write_console_row_as_bytes(const RowContext& row, ConsoleState& console, std::uint32_t index) {
  ByteRowSink sink(redirected_room(console));
  if (!sink.ok()) return false;
  write_console_row(row, sink, index);
  if (!sink.ok()) return false;
  commit_redirected(console, sink.size());
  return true;
}

bool any_highlighted(const ColumnList& columns) {
  for (int position = 0; position < columns.count; ++position) {
    if (is_highlighted_column(columns.ids[position])) return true;
  }
  return false;
}

// Where a run of rows goes, chosen once for the run: console rows (to the
// console, or as text or bytes to redirected output) or export rows.
struct RowOutput {
  void (*write_row)(const RowContext& row, Output& out, std::uint32_t index, bool try_bytes);
  // Room for rows formatted apart from their writing: bytes into
  // redirected output or an export file's buffer. Empty when rows cannot go
  // that way.
  ByteRoom (*room)(Output& out, bool try_bytes);
  // A row as plain bytes on a worker: false when it must be written in its
  // place by the writing thread.
  bool (*format_bytes)(const RowContext& row, std::uint32_t index, ByteRoom room,
                       std::size_t& size);
  void (*put_bytes)(Output& out, const char* bytes, std::size_t size);
};

void write_console_row_out(const RowContext& row, Output& out, std::uint32_t index,
                           bool try_bytes) {
  if (try_bytes && write_console_row_as_bytes(row, out.console, index)) return;
  PrimitiveSink sink{row.options, out.console};
  write_console_row(row, sink, index);
}

ByteRoom console_bytes_room(Output& out, bool try_bytes) {
  return try_bytes ? redirected_room(out.console) : ByteRoom{};
}

// Never a text that must be copied: the worker has no scratch of its own.
bool format_console_bytes(const RowContext& row, std::uint32_t index, ByteRoom room,
                          std::size_t& size) {
  ItemValues values;
  locate_values(row.list, index, values);
  if (texts_need_copies(values)) return false;
  ByteRowSink sink(room);
  write_console_cells(row, sink, values);
  if (!sink.ok()) return false;
  size = sink.size();
  return true;
}

void put_console_bytes(Output& out, const char* bytes, std::size_t size) {
  write_redirected_bytes(out.console, bytes, size);
}

void write_export_row_out(const RowContext& row, Output& out, std::uint32_t index, bool) {
  write_export_row(row, out, index);
}

ByteRoom export_bytes_room(Output& out, bool) { return export_room(out.exporter); }

void put_export_bytes(Output& out, const char* bytes, std::size_t size) {
  export_write_bytes(out.exporter, bytes, size);
}

constexpr RowOutput CONSOLE_ROWS{write_console_row_out, console_bytes_room, format_console_bytes,
                                 put_console_bytes};
constexpr RowOutput EXPORT_ROWS{write_export_row_out, export_bytes_room, export_row_as_bytes,
                                put_export_bytes};

const RowOutput& row_output(const RowContext& row) {
  return row.format().exported ? EXPORT_ROWS : CONSOLE_ROWS;
}

// A worker's own state: its dates memo (the date order already known, the
// zone cache allocated), a scratch text it never needs, and the list as it
// reads it, whose breaks it notes for itself.
struct WorkerState {
  DateMemo dates;
  std::u16string scratch;
  ResultListV2 list;
  std::atomic<bool> broken{false};
};

// A row the worker finds broken is left to the writing thread, which notes
// the break as it writes the row, as one thread would: not once the reader
// has gone before it.
bool format_unbroken(const RowOutput& target, const RowContext& own, std::atomic<bool>& broken,
                     std::uint32_t index, ByteRoom room, std::size_t& size) {
  const bool formatted = target.format_bytes(own, index, room, size);
  if (!broken.load(std::memory_order_relaxed)) return formatted;
  broken.store(false, std::memory_order_relaxed);
  return false;
}

bool write_rows_on_workers(const RowContext& row, const RowOutput& target, Output& out,
                           std::uint32_t first, std::uint32_t count, bool try_bytes,
                           std::uint32_t& written) {
  const Options& options = row.options;
  const int workers = row_workers_for(count, options.row_workers);
  if (workers == 0 || target.room(out, try_bytes).begin == nullptr) return false;
  // The date order is asked here once, so that no worker asks it again.
  const bool dated = row.format().locale_dates && shows_dates(options);
  if (dated) learn_date_order(options, out.dates);
  std::vector<WorkerState> workers_state(static_cast<std::size_t>(workers));
  std::vector<FormatRow> formats;
  for (WorkerState& worker : workers_state) {
    worker.dates.order = out.dates.order;
    if (dated) reserve_zone_cache(worker.dates.zones);
    worker.list = row.list;
    worker.list.breaks = &worker.broken;
    const RowContext own{options, worker.list, row.console, worker.dates, worker.scratch};
    formats.push_back(
        [own, &target, &worker](std::uint32_t index, ByteRoom room, std::size_t& size) {
          return format_unbroken(target, own, worker.broken, index, room, size);
        });
  }
  const BlockOutput output{
      [&](const char* bytes, std::size_t size) { target.put_bytes(out, bytes, size); },
      [&](std::uint32_t index) { target.write_row(row, out, index, try_bytes); },
      [&] { return out.console.redirected.closed; }};
  return write_in_blocks(first, count, formats, [&](const RowBlock& block) {
    const bool more = write_block(block, output);
    written += block.end - block.first;
    return more;
  });
}

// How many of the rows from `first` on the list holds: records past the
// end of the message are not written.
std::uint32_t rows_in_list(const ResultListV2& list, std::uint32_t first, std::uint32_t count) {
  const std::uint32_t items = std::min(list.item_count, list.items_in_bounds);
  return first >= items ? 0 : std::min(count, items - first);
}

}  // namespace

std::uint32_t write_rows(const Options& options, Output& out, const ResultListV2& list,
                         std::uint32_t first, std::uint32_t count) {
  count = rows_in_list(list, first, count);
  if (count == 0) return 0;
  std::u16string scratch;
  const RowContext row{options, list, out.console, out.dates, scratch};
  // Highlighted rows switch attributes between their pieces.
  const bool try_bytes = !any_highlighted(options.columns);
  if (out.console.redirected.closed) return 0;
  const RowOutput& target = row_output(row);
  std::uint32_t written = 0;
  if (write_rows_on_workers(row, target, out, first, count, try_bytes, written)) return written;
  for (std::uint32_t index = first; index < first + count; ++index) {
    // Once the reader of redirected output has gone, the rest is not formatted.
    if (out.console.redirected.closed) break;
    target.write_row(row, out, index, try_bytes);
    ++written;
  }
  return written;
}

std::uint32_t write_rows_to(RowSink& sink, const Options& options, Output& out,
                            const ResultListV2& list, std::uint32_t first, std::uint32_t count) {
  count = rows_in_list(list, first, count);
  std::u16string scratch;
  const RowContext row{options, list, out.console, out.dates, scratch};
  for (std::uint32_t index = first; index < first + count; ++index) {
    write_console_row(row, sink, index);
  }
  return count;
}

}  // namespace qz
