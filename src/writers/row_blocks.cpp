// Blocks of rows go round a ring of slots: a worker takes the next block
// once its slot has been written, formats it, and marks it ready; the
// calling thread waits for each block in turn, writes it and frees its slot.
// One monitor guards the ring; every change wakes whoever waits. The
// workers are the helpers of a WorkCrew, running beside the writing.
#include "writers/row_blocks.h"

#include <algorithm>
#include <memory>

#include "base/work_crew.h"
#include "platform/os.h"

namespace qz {
namespace {

constexpr std::size_t BLOCK_BYTES = 512 * 1024;
// A worker starts no row with less room than this left in its block.
constexpr std::size_t ROW_ROOM = 8192;
// Blocks that may be formatted ahead of the one being written: a worker
// the system holds up for a while holds up the writing, but not the other
// workers. A slot's bytes take memory only as far as rows fill them.
constexpr std::size_t SLOTS_PER_WORKER = 4;

enum class SlotState { FREE, FORMATTING, READY };

struct Slot {
  RowBlock block;
  SlotState state = SlotState::FREE;
  std::uint32_t number = 0;  // the block it holds
};

// Holds the monitor for a scope.
class Entered {
 public:
  explicit Entered(os::Monitor& monitor) : monitor_(monitor) { os::monitor_enter(monitor_); }
  ~Entered() { os::monitor_leave(monitor_); }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

 private:
  os::Monitor& monitor_;
};

class BlockRing {
 public:
  BlockRing(std::uint32_t first, std::uint32_t count, std::size_t workers)
      : first_(first),
        end_(first + count),
        blocks_((count + BLOCK_ROWS - 1) / BLOCK_ROWS),
        slots_(SLOTS_PER_WORKER * workers) {
    for (Slot& slot : slots_) {
      slot.block.bytes = std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
      slot.block.gaps.reserve(BLOCK_ROWS);
    }
  }

  // Runs on a worker until every block is taken or the run stops.
  void work(const FormatRow& format) {
    for (;;) {
      Slot* taken = nullptr;
      std::uint32_t number = 0;
      {
        Entered entered(monitor_);
        while (!stopped_ && next_ < blocks_ && slot(next_).state != SlotState::FREE) {
          os::monitor_wait(monitor_);
        }
        if (stopped_ || next_ >= blocks_) return;
        number = next_++;
        taken = &slot(number);
        taken->state = SlotState::FORMATTING;
        taken->number = number;
      }
      fill(taken->block, number, format);
      Entered entered(monitor_);
      taken->state = SlotState::READY;
      os::monitor_wake_all(monitor_);
    }
  }

  // Runs on the calling thread: every block in order.
  void write_all(const WriteBlock& write) {
    for (std::uint32_t number = 0; number < blocks_; ++number) {
      Slot& ready = slot(number);
      {
        Entered entered(monitor_);
        while (ready.state != SlotState::READY || ready.number != number) {
          os::monitor_wait(monitor_);
        }
      }
      const bool more = write(ready.block);
      Entered entered(monitor_);
      ready.state = SlotState::FREE;
      os::monitor_wake_all(monitor_);
      if (!more) return;
    }
  }

  void stop() {
    Entered entered(monitor_);
    stopped_ = true;
    os::monitor_wake_all(monitor_);
  }

 private:
  Slot& slot(std::uint32_t number) { return slots_[number % slots_.size()]; }

  void fill(RowBlock& block, std::uint32_t number, const FormatRow& format) const {
    block.first = first_ + number * BLOCK_ROWS;
    block.end = std::min(end_, block.first + BLOCK_ROWS);
    block.done = block.end;
    block.size = 0;
    block.gaps.clear();
    char* const bytes = block.bytes.get();
    for (std::uint32_t index = block.first; index < block.end; ++index) {
      if (BLOCK_BYTES - block.size < ROW_ROOM) {
        block.done = index;
        return;
      }
      std::size_t size = 0;
      if (format(index, ByteRoom{bytes + block.size, bytes + BLOCK_BYTES}, size)) {
        block.size += size;
      } else {
        block.gaps.push_back({block.size, index});
      }
    }
  }

  const std::uint32_t first_;
  const std::uint32_t end_;
  const std::uint32_t blocks_;
  std::vector<Slot> slots_;
  os::Monitor monitor_;
  std::uint32_t next_ = 0;
  bool stopped_ = false;
};

// Stops the ring however the writing ends, the test double's unwinding
// from a fatal error included, so that no worker is left waiting for a slot.
struct Stopping {
  BlockRing& ring;
  ~Stopping() { ring.stop(); }
};

}  // namespace

bool write_block(const RowBlock& block, const BlockOutput& output) {
  std::size_t at = 0;
  for (const RowBlock::Gap& gap : block.gaps) {
    if (gap.offset > at) output.bytes(block.bytes.get() + at, gap.offset - at);
    at = gap.offset;
    if (output.gone()) return false;
    output.row(gap.index);
  }
  if (block.size > at) output.bytes(block.bytes.get() + at, block.size - at);
  for (std::uint32_t index = block.done; index < block.end; ++index) {
    if (output.gone()) return false;
    output.row(index);
  }
  return !output.gone();
}

int row_workers_for(std::uint32_t rows, int requested) {
  if (rows < MIN_ROWS_FOR_WORKERS) return 0;
  if (requested > 0) return std::min(requested, MAX_ROW_WORKERS);
  const auto processors = static_cast<int>(std::min<std::uint32_t>(os::processor_count(), 64));
  // A single processor is better spent writing rows than handing them over.
  return processors >= 2 ? std::min(processors, MAX_ROW_WORKERS) : 0;
}

bool write_in_blocks(std::uint32_t first, std::uint32_t count,
                     const std::vector<FormatRow>& formats, const WriteBlock& write) {
  if (formats.empty() || count == 0) return false;
  BlockRing ring(first, count, formats.size());
  WorkCrew crew(static_cast<int>(formats.size()));
  // A part is one worker's whole share: it takes blocks until none is left.
  return crew.run_beside(
      static_cast<std::uint32_t>(formats.size()),
      [&](std::uint32_t part) { ring.work(formats[part]); },
      [&] {
        const Stopping stopping{ring};
        ring.write_all(write);
      });
}

}  // namespace qz
