// One buffered byte sink for every byte output: bytes are held in the
// sink's buffer and handed to its handle as its policy says (SinkPolicy in
// model/run_state.h). A sink not started holds nothing: every piece is
// written at once.
#pragma once

#include <cstddef>

#include "model/run_state.h"
#include "sinks/byte_row.h"

namespace qz {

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
