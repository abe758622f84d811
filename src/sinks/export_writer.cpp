// The buffered export file writer: UTF-16 texts in, the file's 8-bit
// encoding out, in writes of at most one buffer.
#include "sinks/export_writer.h"

#include <cstdint>
#include <memory>
#include <new>

#include "model/fatal.h"
#include "platform/os.h"
#include "sinks/byte_sink.h"
#include "sinks/code_page_flags.h"
#include "sinks/console_text.h"

namespace qz {
namespace {

constexpr std::size_t BUFFER_SIZE = EXPORT_FILE.capacity;
// Room a row written straight into the buffer is given at least.
constexpr std::size_t ROW_ROOM = 4096;
// Converted texts needing this many bytes or fewer (terminator included)
// stay on the stack.
constexpr int STACK_AREA_SIZE = 260;
// A plain file, no attribute and no flag: the user, and the next run, can
// write, replace and delete it.
constexpr std::uint32_t EXPORT_FILE_ATTRIBUTES = 0;

bool file_open(const ExportWriter& writer) { return writer.file.handle != os::INVALID_HANDLE; }

// Every unit below 0x80 is its own byte in UTF-8 and in every ANSI code page.
bool is_ascii(std::u16string_view text) {
  char16_t all = 0;
  for (char16_t unit : text) all |= unit;
  return all < 0x80;
}

// Narrows straight into the buffer; the caller has made sure one exists and
// the text is shorter than it, so there is room once the held bytes are out.
void put_ascii(ExportWriter& writer, std::u16string_view text) {
  ByteSink& file = writer.file;
  char* out = sink_room(file, text.size());
  for (char16_t unit : text) *out++ = static_cast<char>(unit);
  sink_commit(file, text.size());
}

void put_converted(ExportWriter& writer, std::u16string_view text) {
  const std::uint32_t code_page = writer.code_page;
  const int units = static_cast<int>(text.size());
  const std::uint32_t flags = conversion_flags(code_page);
  const int needed = os::wide_to_multibyte(code_page, text.data(), units, nullptr, 0, flags);
  if (needed <= 0) return;
  char stack_area[STACK_AREA_SIZE];
  std::unique_ptr<char[]> heap_area;
  char* area = stack_area;
  int area_size = STACK_AREA_SIZE;
  if (needed + 1 >= STACK_AREA_SIZE) {
    area_size = needed + 1;
    heap_area.reset(new (std::nothrow) char[static_cast<std::size_t>(area_size)]);
    if (!heap_area) fatal_exit(ERROR_OUT_OF_MEMORY);
    area = heap_area.get();
  }
  const int len = os::wide_to_multibyte(code_page, text.data(), units, area, area_size, flags);
  if (len > 0) sink_put(writer.file, area, static_cast<std::size_t>(len));
}

}  // namespace

void export_open(ExportWriter& writer, const char16_t* file_name) {
  const os::Handle file = os::create_file_for_write(file_name, EXPORT_FILE_ATTRIBUTES);
  if (file == os::INVALID_HANDLE) fatal_exit(ERROR_CREATE_OUTPUT_FILE);
  writer.file.handle = file;
}

// The file was opened without truncating it, and is emptied only when the
// first bytes of the export go out (or the run ends having written none),
// so that a run ending before that, by a fatal error say, leaves an
// earlier export as it was.
void export_start(ExportWriter& writer, std::uint32_t code_page) {
  writer.code_page = code_page;
  if (!file_open(writer)) return;
  writer.file.truncate_pending = true;
  sink_start(writer.file);
}

void export_write(ExportWriter& writer, ConsoleState& console, std::u16string_view text) {
  if (!file_open(writer)) {
    write_text(console, text);
    return;
  }
  if (text.empty()) return;
  if (writer.file.bytes && text.size() < BUFFER_SIZE && is_ascii(text)) {
    put_ascii(writer, text);
  } else {
    put_converted(writer, text);
  }
}

void export_write_value(ExportWriter& writer, ConsoleState& console, std::u16string_view text) {
  if (!file_open(writer)) {
    write_value(console, text);
    return;
  }
  export_write(writer, console, text);
}

// Only what the buffer really holds: a run that ends before export_start
// has no buffer and writes nothing.
void export_flush(ExportWriter& writer) { sink_flush(writer.file); }

ByteRoom export_room(ExportWriter& writer) {
  // Most rows fit in what is left; a longer one is written text by text.
  return sink_free_room(writer.file, ROW_ROOM);
}

void export_commit(ExportWriter& writer, std::size_t bytes) { sink_commit(writer.file, bytes); }

void export_write_bytes(ExportWriter& writer, const char* bytes, std::size_t size) {
  sink_stream(writer.file, bytes, size);
}

void export_close(ExportWriter& writer) {
  ByteSink& file = writer.file;
  export_flush(writer);
  if (file.truncate_pending) os::truncate_file(file.handle);
  file.truncate_pending = false;
  file.bytes.reset();
  file.size = 0;
  if (file_open(writer)) {
    os::close_handle(file.handle);
    file.handle = os::INVALID_HANDLE;
  }
}

}  // namespace qz
