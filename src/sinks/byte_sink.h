// One buffered byte sink for every byte output: bytes are held in the
// sink's buffer and handed to its handle as its policy says. A sink not
// started holds nothing: every piece is written at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "model/fatal.h"
#include "platform/os.h"
#include "sinks/byte_row.h"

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
  // A failed or short write closes the sink: nothing more is written. With
  // a fatal error it also ends the run with it, unless another fatal error
  // is being reported or the sink is a pipe whose reader has gone.
  std::optional<FatalError> fatal_error;
};

// Redirected standard output: two blocks, written a whole block at a time.
// A write that fails (a full disk) leaves the results cut short, which a
// script must not take for the whole of them: it ends the run with the
// error of an export file that could not be written. A pipe whose reader
// has gone only closes the sink.
inline constexpr SinkPolicy REDIRECTED_OUTPUT{65536, 2 * 65536, SinkRelease::WHOLE_BLOCKS,
                                              ERROR_WRITE_OUTPUT_FILE};
// An export file: one buffer; a failed write would leave a truncated file.
inline constexpr SinkPolicy EXPORT_FILE{65536, 65536, SinkRelease::WHEN_FULL,
                                        ERROR_WRITE_OUTPUT_FILE};

// Bytes held for one handle until they are written.
struct ByteSink {
  explicit ByteSink(const SinkPolicy& sink_policy) : policy(sink_policy) {}
  SinkPolicy policy;
  os::Handle handle = os::INVALID_HANDLE;
  std::unique_ptr<char[]> bytes;  // policy.capacity bytes once started
  std::size_t size = 0;           // the first `size` bytes are held
  bool closed = false;            // a write failed
  // The file still holds what an earlier run left; it is emptied just
  // before the first write, or when the sink closes having written nothing.
  bool truncate_pending = false;
  bool empty() const { return size == 0; }
};

// Allocates the buffer; nothing is held.
void sink_start(ByteSink& sink);

// Room for `size` more bytes after those held, or null: closed, not
// started, or too many. Held bytes that leave it too small are released
// first; a piece that would then fill the whole room goes out directly
// rather than through the buffer. The room is taken only by committing it.
char* sink_room(ByteSink& sink, std::size_t size);
void sink_commit(ByteSink& sink, std::size_t size);
// All the free room once at least `at_least` bytes are free; empty when
// sink_room would give null.
ByteRoom sink_free_room(ByteSink& sink, std::size_t at_least);

// One piece, kept together: into the buffer when there is room, else by
// the policy (WHOLE_BLOCKS as sink_stream; WHEN_FULL after the held bytes,
// in one write of its own).
void sink_put(ByteSink& sink, const char* bytes, std::size_t size);
// Bytes that may be cut anywhere: the held bytes are made a whole block
// from them, the whole blocks after it are written from where they lie,
// and the rest is held.
void sink_stream(ByteSink& sink, const char* bytes, std::size_t size);

// Writes every byte held.
void sink_flush(ByteSink& sink);

}  // namespace qz
