// Rows formatted as bytes on worker threads, a block of rows at a time, and
// handed back to the calling thread in their order, which writes them.
//
// A worker formats only what a row of plain bytes can show (see ByteRow);
// every row it cannot write is left to the calling thread as a gap at its
// place in the block (a row whose record is broken too, so that the break
// is noted where one thread would note it), and so are the rows at the end
// of a block whose bytes would not fit. The calling thread writes those the
// usual way, so the output is byte for byte what one thread would have
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sinks/byte_row.h"

namespace qz {

// Rows a worker takes at a time.
inline constexpr std::uint32_t BLOCK_ROWS = 1024;
// Runs of fewer rows are written by the calling thread alone.
inline constexpr std::uint32_t MIN_ROWS_FOR_WORKERS = 4 * BLOCK_ROWS;
// The most workers a call starts.
inline constexpr int MAX_ROW_WORKERS = 4;

struct RowBlock {
  // A row the worker did not write: its bytes belong at `offset`.
  struct Gap {
    std::size_t offset;
    std::uint32_t index;
  };
  std::uint32_t first = 0;  // the block's rows are [first, end)
  std::uint32_t end = 0;
  std::uint32_t done = 0;  // rows from done to end are not formatted at all
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::vector<Gap> gaps;
};

// One worker's row: formats row `index` into `room` and returns true with
// the size of its bytes, or false when the calling thread must write it.
// It runs beside the calling thread, so it must not allocate, write
// anything the calling thread reads, or reach the system's output.
using FormatRow = std::function<bool(std::uint32_t index, ByteRoom room, std::size_t& size)>;
// Writes one block on the calling thread, blocks in order; false stops the
// run (the reader has gone), and the blocks still being formatted are
// dropped.
using WriteBlock = std::function<bool(const RowBlock& block)>;

// How a block is written on the calling thread: its bytes, the rows the
// worker left, each in its place, and whether the output has gone.
struct BlockOutput {
  std::function<void(const char* bytes, std::size_t size)> bytes;
  std::function<void(std::uint32_t index)> row;
  std::function<bool()> gone;
};
// Writes the block; false once the output has gone.
bool write_block(const RowBlock& block, const BlockOutput& output);

// How many workers to use for `rows` rows, given `requested` (0: as many
// as the processors allow); 0 means the calling thread writes alone.
int row_workers_for(std::uint32_t rows, int requested);

// Formats rows [first, first + count) with one worker for each of
// `formats` and writes them through `write`. False when no worker could be
// started: then nothing was written, and the caller writes the rows itself.
bool write_in_blocks(std::uint32_t first, std::uint32_t count,
                     const std::vector<FormatRow>& formats, const WriteBlock& write);

}  // namespace qz
