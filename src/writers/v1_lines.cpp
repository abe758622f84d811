// Version-1 results as lines, by one thread or, for a long list going to
// redirected output, formatted as bytes on worker threads.
#include "writers/v1_lines.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "model/formats.h"
#include "model/options.h"
#include "platform/cpu.h"
#include "sinks/byte_row.h"
#include "sinks/console_text.h"
#include "wire/result_list_v1.h"
#include "wire/sort_v1.h"
#include "writers/export_formats.h"
#include "writers/output.h"
#include "writers/row_blocks.h"

namespace qz {

namespace {

constexpr std::uint32_t SORT_PATH_ASCENDING = 3;
constexpr std::uint32_t RECORD_AHEAD = 16;
constexpr std::uint32_t TEXTS_AHEAD = 4;

void write_v1_item(ConsoleState& console, const ResultListV1& list, const ItemV1& item) {
  std::u16string scratch;
  if ((item.flags & ITEM_NAME_ONLY) == 0) {
    write_value(console, text_v1(list, item.path_offset, scratch));
    write_text(console, u"\\");
  }
  write_value(console, text_v1(list, item.name_offset, scratch));
  write_text(console, u"\r\n");
}

// The text the plain line holds, as a JSON object's one value.
void write_v1_json_item(Output& out, const ResultListV1& list, const ItemV1& item,
                        std::u16string& filename) {
  std::u16string scratch;
  filename.clear();
  if ((item.flags & ITEM_NAME_ONLY) == 0) {
    filename.append(text_v1(list, item.path_offset, scratch));
    filename.push_back(u'\\');
  }
  filename.append(text_v1(list, item.name_offset, scratch));
  write_json_filename(out, filename);
}

// Lines in the order they are written: by position, the record shown there.
struct LineOrder {
  const ResultListV1& list;
  std::vector<std::uint32_t> by_path;  // empty: the order received
  ItemV1 at(std::uint32_t position) const {
    return item_v1(list, by_path.empty() ? position : by_path[position]);
  }
};

// Lines in path order read records and texts all over the message: the
// record of the line RECORD_AHEAD on is fetched now, and the texts of the
// line TEXTS_AHEAD on, whose record was fetched the same way before.
void prefetch_ahead(const LineOrder& lines, std::uint32_t position) {
  const ResultListV1& list = lines.list;
  if (lines.by_path.empty() || position + RECORD_AHEAD >= lines.by_path.size()) return;
  prefetch(record_v1(list, lines.by_path[position + RECORD_AHEAD]));
  const ItemV1 next = lines.at(position + TEXTS_AHEAD);
  if (next.path_offset < list.size) prefetch(list.data + next.path_offset);
  if (next.name_offset < list.size) prefetch(list.data + next.name_offset);
}

// A text that would be read through a copy (its units not aligned).
bool needs_copy(const ResultListV1& list, std::uint32_t offset) {
  return offset < list.size && reinterpret_cast<std::uintptr_t>(list.data + offset) % 2 != 0;
}

// A worker's own view of the list, whose breaks it notes for itself.
struct LineWorker {
  ResultListV1 list;
  std::atomic<bool> broken{false};
};

// A line as plain bytes, for a worker, its texts read through its own view
// of the list: false for a text above 0x7F, one that needs a copy, or a
// line longer than the room.
bool line_as_bytes(const LineOrder& lines, const ResultListV1& texts, std::uint32_t position,
                   ByteRoom room, std::size_t& size) {
  prefetch_ahead(lines, position);
  const ItemV1 item = lines.at(position);
  const bool name_only = (item.flags & ITEM_NAME_ONLY) != 0;
  if (needs_copy(texts, item.name_offset) || (!name_only && needs_copy(texts, item.path_offset))) {
    return false;
  }
  std::u16string unused;  // aligned texts are read in place
  ByteRow row(room);
  if (!name_only) {
    row.text(text_v1(texts, item.path_offset, unused));
    row.text(u"\\");
  }
  row.text(text_v1(texts, item.name_offset, unused));
  row.text(u"\r\n");
  if (!row.ok()) return false;
  size = row.size();
  return true;
}

// A line the worker finds broken is left to the writing thread, which notes
// the break as it writes the line, as one thread would: not once the reader
// has gone before it.
bool unbroken_line_as_bytes(const LineOrder& lines, LineWorker& worker, std::uint32_t position,
                            ByteRoom room, std::size_t& size) {
  const bool formatted = line_as_bytes(lines, worker.list, position, room, size);
  if (!worker.broken.load(std::memory_order_relaxed)) return formatted;
  worker.broken.store(false, std::memory_order_relaxed);
  return false;
}

bool write_lines_on_workers(const Options& options, ConsoleState& console, const LineOrder& lines) {
  const std::uint32_t count = lines.list.items_in_bounds;
  const int workers = row_workers_for(count, options.row_workers);
  if (workers == 0 || redirected_room(console).begin == nullptr) return false;
  std::vector<LineWorker> views(static_cast<std::size_t>(workers));
  std::vector<FormatRow> formats;
  for (LineWorker& worker : views) {
    worker.list = lines.list;
    worker.list.breaks = &worker.broken;
    formats.push_back([&lines, &worker](std::uint32_t position, ByteRoom room, std::size_t& size) {
      return unbroken_line_as_bytes(lines, worker, position, room, size);
    });
  }
  const BlockOutput output{
      [&](const char* bytes, std::size_t size) { write_redirected_bytes(console, bytes, size); },
      [&](std::uint32_t position) { write_v1_item(console, lines.list, lines.at(position)); },
      [&] { return console.redirected.closed; }};
  return write_in_blocks(0, count, formats,
                         [&](const RowBlock& block) { return write_block(block, output); });
}

void write_json_items(Output& out, const LineOrder& lines) {
  std::u16string filename;
  for (std::uint32_t position = 0; position < lines.list.items_in_bounds; ++position) {
    if (out.console.redirected.closed) return;
    write_v1_json_item(out, lines.list, lines.at(position), filename);
  }
}

}  // namespace

void write_v1_items(const Options& options, Output& out, const ResultListV1& list) {
  LineOrder lines{list, {}};
  // The received block belongs to the sender: only an order is built.
  if (options.sort == SORT_PATH_ASCENDING) {
    // The sort's own thread is one of its workers.
    const int workers = row_workers_for(list.items_in_bounds, options.row_workers);
    lines.by_path = order_by_path(list, workers > 1 ? workers - 1 : 0);
  }
  switch (format_info(options.output_format).v1_lines) {
    case V1Lines::JSON_OBJECTS:
      write_json_items(out, lines);
      return;
    case V1Lines::PATHS:
      break;
  }
  if (write_lines_on_workers(options, out.console, lines)) return;
  for (std::uint32_t position = 0; position < list.items_in_bounds; ++position) {
    // Once the reader of redirected output has gone, the rest is not formatted.
    if (out.console.redirected.closed) return;
    write_v1_item(out.console, list, lines.at(position));
  }
}

}  // namespace qz
