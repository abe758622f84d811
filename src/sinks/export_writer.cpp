// The buffered export file writer: UTF-16 texts in, the file's 8-bit
// encoding out, in writes of at most one buffer.
#include "sinks/export_writer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "model/fatal.h"
#include "model/run_state.h"
#include "platform/os.h"
#include "sinks/console_text.h"

namespace qz {
namespace {

constexpr std::int32_t BUFFER_SIZE = 65536;
// Room a row written straight into the buffer is given at least.
constexpr std::int32_t ROW_ROOM = 4096;
// Converted texts needing this many bytes or fewer (terminator included)
// stay on the stack.
constexpr int STACK_AREA_SIZE = 260;

bool file_open(const ExportWriter& writer) { return writer.export_file != os::INVALID_HANDLE; }

// A short or failed write would leave a truncated file behind a normal exit.
void write_to_file(const ExportWriter& writer, const char* data, std::uint32_t size) {
  std::uint32_t written = 0;
  if (!os::write_file(writer.export_file, data, size, written) || written != size) {
    fatal_exit(ERROR_WRITE_OUTPUT_FILE);
  }
}

// Every unit below 0x80 is its own byte in UTF-8 and in every ANSI code page.
bool is_ascii(std::u16string_view text) {
  char16_t all = 0;
  for (char16_t unit : text) all |= unit;
  return all < 0x80;
}

// Room for len bytes in the buffer; false when they must go to the file
// directly (too long for any buffer, or no buffer was ever started).
bool make_room(RunState& state, std::int32_t len) {
  const ExportWriter& writer = state.exporter;
  if (len > writer.export_free) {
    export_flush(state);
    if (len >= BUFFER_SIZE || !writer.export_buffer) return false;
  }
  return true;
}

void put_bytes(RunState& state, const char* bytes, std::int32_t len) {
  ExportWriter& writer = state.exporter;
  if (!make_room(state, len)) {
    write_to_file(writer, bytes, static_cast<std::uint32_t>(len));
    return;
  }
  std::memcpy(writer.export_pos, bytes, static_cast<std::size_t>(len));
  writer.export_pos += len;
  writer.export_free -= len;
}

// Narrows straight into the buffer; the caller has made sure one exists and
// the text is shorter than it.
void put_ascii(RunState& state, std::u16string_view text) {
  ExportWriter& writer = state.exporter;
  const auto len = static_cast<std::int32_t>(text.size());
  make_room(state, len);
  char* out = writer.export_pos;
  for (char16_t unit : text) *out++ = static_cast<char>(unit);
  writer.export_pos += len;
  writer.export_free -= len;
}

void put_converted(RunState& state, std::u16string_view text) {
  const std::uint32_t code_page = state.exporter.code_page;
  const int units = static_cast<int>(text.size());
  const int needed = os::wide_to_multibyte(code_page, text.data(), units, nullptr, 0);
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
  const int len = os::wide_to_multibyte(code_page, text.data(), units, area, area_size);
  if (len > 0) put_bytes(state, area, len);
}

}  // namespace

void export_open(RunState& state, const char16_t* file_name) {
  const os::Handle file = os::create_file_for_write(file_name);
  if (file == os::INVALID_HANDLE) fatal_exit(ERROR_CREATE_OUTPUT_FILE);
  state.exporter.export_file = file;
}

void export_start(RunState& state, std::uint32_t code_page) {
  ExportWriter& writer = state.exporter;
  writer.code_page = code_page;
  if (!file_open(writer)) return;
  writer.export_buffer.reset(new (std::nothrow) char[BUFFER_SIZE]);
  if (!writer.export_buffer) fatal_exit(ERROR_OUT_OF_MEMORY);
  writer.export_pos = writer.export_buffer.get();
  writer.export_free = BUFFER_SIZE;
}

void export_write(RunState& state, std::u16string_view text) {
  if (!file_open(state.exporter)) {
    write_text(state, text);
    return;
  }
  if (text.empty()) return;
  if (state.exporter.export_buffer && text.size() < static_cast<std::size_t>(BUFFER_SIZE) &&
      is_ascii(text)) {
    put_ascii(state, text);
  } else {
    put_converted(state, text);
  }
}

void export_flush(RunState& state) {
  ExportWriter& writer = state.exporter;
  // Only what the buffer really holds: a run that ends before export_start
  // has no buffer and writes nothing.
  if (!file_open(writer) || !writer.export_buffer) return;
  char* start = writer.export_buffer.get();
  const auto held = static_cast<std::uint32_t>(writer.export_pos - start);
  if (held == 0) return;
  write_to_file(writer, start, held);
  writer.export_pos = start;
  writer.export_free = BUFFER_SIZE;
}

ByteRoom export_room(RunState& state) {
  ExportWriter& writer = state.exporter;
  if (!file_open(writer) || !writer.export_buffer) return {};
  // Most rows fit in what is left; a longer one is written text by text.
  if (writer.export_free < ROW_ROOM) export_flush(state);
  return {writer.export_pos, writer.export_pos + writer.export_free};
}

void export_commit(RunState& state, std::size_t bytes) {
  ExportWriter& writer = state.exporter;
  writer.export_pos += bytes;
  writer.export_free -= static_cast<std::int32_t>(bytes);
}

void export_write_bytes(RunState& state, const char* bytes, std::size_t size) {
  ExportWriter& writer = state.exporter;
  const auto free = static_cast<std::size_t>(writer.export_free);
  // The buffer is filled and written, then whole buffers straight from the
  // bytes, and the rest is kept.
  if (size > free) {
    if (free > 0) put_bytes(state, bytes, static_cast<std::int32_t>(free));
    export_flush(state);
    bytes += free;
    size -= free;
    constexpr auto whole = static_cast<std::size_t>(BUFFER_SIZE);
    for (; size >= whole; bytes += whole, size -= whole) write_to_file(writer, bytes, whole);
  }
  if (size > 0) put_bytes(state, bytes, static_cast<std::int32_t>(size));
}

void export_close(RunState& state) {
  ExportWriter& writer = state.exporter;
  export_flush(state);
  writer.export_buffer.reset();
  writer.export_pos = nullptr;
  writer.export_free = 0;
  if (file_open(writer)) {
    os::close_handle(writer.export_file);
    writer.export_file = os::INVALID_HANDLE;
  }
}

}  // namespace qz
