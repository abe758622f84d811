// The buffered byte sink: when held bytes are written, and what a failed
// write does.
#include "sinks/byte_sink.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "model/fatal.h"
#include "platform/os.h"

namespace qz {
namespace {

// Collects output bytes in a buffer and passes them to a handle in large writes. Callers either
// reserve with sink_room, fill and then sink_commit, or hand over finished bytes with sink_put or
// sink_stream. Every write goes through write_out, which may close the sink and set size to 0, so
// callers test closed again after it.
std::size_t free_bytes(const ByteSink& sink) { return sink.policy.capacity - sink.size; }

void write_out(ByteSink& sink, const char* data, std::size_t size) {
  if (sink.truncate_pending) {
    os::truncate_file(sink.handle);
    sink.truncate_pending = false;
  }
  // A pipe may take part of a write as its reader goes: the rest is written
  // again, and the write that fails then says why.
  std::size_t done = 0;
  bool refused = false;
  while (done < size) {
    std::uint32_t written = 0;
    refused =
        !os::write_file(sink.handle, data + done, static_cast<std::uint32_t>(size - done), written);
    done += written;
    if (refused || written == 0) break;
  }
  if (done == size) return;
  // Everything after would be lost anyway; the fatal error's own flush of
  // the output does not try again. A reader that has gone (the end of
  // `| more`) took what it wanted: the run ends as it would have.
  sink.closed = true;
  sink.size = 0;
  const bool reader_gone = refused && os::write_found_reader_gone();
  if (sink.policy.fatal_error && !reader_gone && !fatal_exit_begun()) {
    fatal_exit(*sink.policy.fatal_error);
  }
}

// Writes every whole block held and keeps the rest at the start.
void write_whole_blocks(ByteSink& sink) {
  const std::size_t block = sink.policy.block;
  char* const start = sink.bytes.get();
  std::size_t done = 0;
  // closed is tested first: a failed write sets size to 0, and size - done would then wrap to a
  // huge number.
  while (!sink.closed && sink.size - done >= block) {
    write_out(sink, start + done, block);
    done += block;
  }
  if (sink.closed || done == 0) return;
  sink.size -= done;
  std::memmove(start, start + done, sink.size);
}

void release(ByteSink& sink) {
  if (sink.policy.release == SinkRelease::WHOLE_BLOCKS) {
    write_whole_blocks(sink);
  } else {
    sink_flush(sink);
  }
}

}  // namespace

void sink_start(ByteSink& sink) {
  sink.bytes.reset(new (std::nothrow) char[sink.policy.capacity]);
  if (!sink.bytes) fatal_exit(ERROR_OUT_OF_MEMORY);
  sink.size = 0;
}

char* sink_room(ByteSink& sink, std::size_t size) {
  if (!sink.bytes || sink.closed) return nullptr;
  if (size > free_bytes(sink)) {
    release(sink);
    // With 60000 of 65536 bytes held under WHEN_FULL, a piece of 10000 flushes them and then fits;
    // one of 65536 gets null and is written directly.
    if (sink.closed || size >= free_bytes(sink)) return nullptr;
  }
  return sink.bytes.get() + sink.size;
}

void sink_commit(ByteSink& sink, std::size_t size) {
  sink.size += size;
  if (sink.policy.release == SinkRelease::WHOLE_BLOCKS && sink.size >= sink.policy.block) {
    write_whole_blocks(sink);
  }
}

ByteRoom sink_free_room(ByteSink& sink, std::size_t at_least) {
  char* begin = sink_room(sink, at_least);
  if (begin == nullptr) return {};
  return {begin, sink.bytes.get() + sink.policy.capacity};
}

void sink_put(ByteSink& sink, const char* bytes, std::size_t size) {
  if (char* out = sink_room(sink, size)) {
    std::memcpy(out, bytes, size);
    sink_commit(sink, size);
  } else if (sink.policy.release == SinkRelease::WHOLE_BLOCKS) {
    sink_stream(sink, bytes, size);
  } else if (!sink.closed) {
    // sink_room has already flushed what was held, so the order of the bytes is kept.
    write_out(sink, bytes, size);
  }
}

void sink_stream(ByteSink& sink, const char* bytes, std::size_t size) {
  if (sink.closed) return;
  if (!sink.bytes) return write_out(sink, bytes, size);
  // Less than a block is held (WHOLE_BLOCKS), or at most one (WHEN_FULL).
  const std::size_t block = sink.policy.block;
  // With a block of 65536, 60000 held and 200000 new bytes, 5536 complete the first block, two
  // blocks go out directly and 63392 are held.
  if (size > block - sink.size) {
    const std::size_t completing = block - sink.size;
    std::memcpy(sink.bytes.get() + sink.size, bytes, completing);
    sink.size = block;
    sink_flush(sink);
    bytes += completing;
    size -= completing;
    for (; size >= block && !sink.closed; bytes += block, size -= block) {
      write_out(sink, bytes, block);
    }
    if (sink.closed) return;
  }
  std::memcpy(sink.bytes.get() + sink.size, bytes, size);
  sink_commit(sink, size);
}

void sink_flush(ByteSink& sink) {
  // With nothing held there is no write, so a pending truncation stays pending.
  if (!sink.bytes || sink.closed || sink.size == 0) return;
  write_out(sink, sink.bytes.get(), sink.size);
  sink.size = 0;
}

}  // namespace qz
