// The byte sink's two policies side by side, on blocks small enough to
// read: when held bytes are written, in what pieces, and what a failed
// write does. Every case also checks that the bytes arrive in order.
#include "sinks/byte_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exit_code.h"
#include "fake_os.h"

namespace qz {
namespace {

constexpr SinkPolicy BLOCKS{8, 16, SinkRelease::WHOLE_BLOCKS, std::nullopt};
// A full buffer is not yet a reason to write: 5 and 3 bytes fill it to 8 and stay there until the
// next piece finds no room.
constexpr SinkPolicy WHEN_FULL{8, 8, SinkRelease::WHEN_FULL, ERROR_WRITE_OUTPUT_FILE};

enum class Op { PUT, STREAM, ROOM_AND_COMMIT, FLUSH };

// One call and what it leaves: the bytes written so far, in how many
// writes, and the bytes held.
struct Step {
  Op op;
  // FLUSH steps give 0, so they add nothing to the expected bytes.
  std::size_t size;
  std::size_t written;
  std::uint32_t writes;
  std::size_t held;
};

struct SinkCase {
  const char* name;
  SinkPolicy policy;
  // When false, sink_start is not called and nothing is held: each put or stream goes out whole in
  // one write, even 20 bytes under a policy with blocks of 8.
  bool started;
  std::vector<Step> steps;
};

// Written and writes are running totals, so a step's own share is the difference from the step
// before. In the blocks stream case, 3 held bytes and a stream of 30 make 33: four blocks take the
// totals from 8 to 40 bytes and from 1 to 5 writes, and 1 byte stays.
const SinkCase sink_cases[] = {
    {"blocks_leave_as_soon_as_whole",
     BLOCKS,
     true,
     {{Op::PUT, 5, 0, 0, 5}, {Op::PUT, 5, 8, 1, 2}, {Op::PUT, 6, 16, 2, 0}}},
    {"blocks_piece_larger_than_the_buffer_goes_in_whole_blocks",
     BLOCKS,
     true,
     {{Op::PUT, 2, 0, 0, 2}, {Op::PUT, 20, 16, 2, 6}, {Op::FLUSH, 0, 22, 3, 0}}},
    {"blocks_room_of_a_block_is_always_free",
     BLOCKS,
     true,
     {{Op::PUT, 7, 0, 0, 7},
      {Op::ROOM_AND_COMMIT, 8, 8, 1, 7},
      {Op::ROOM_AND_COMMIT, 9, 24, 3, 0}}},
    {"blocks_stream_completes_the_block_then_writes_from_the_bytes",
     BLOCKS,
     true,
     {{Op::PUT, 3, 0, 0, 3},
      {Op::STREAM, 5, 8, 1, 0},
      {Op::PUT, 3, 8, 1, 3},
      {Op::STREAM, 30, 40, 5, 1}}},
    {"blocks_flush_of_nothing_writes_nothing",
     BLOCKS,
     true,
     {{Op::FLUSH, 0, 0, 0, 0}, {Op::PUT, 8, 8, 1, 0}, {Op::FLUSH, 0, 8, 1, 0}}},
    {"blocks_not_started_writes_at_once",
     BLOCKS,
     false,
     {{Op::PUT, 3, 3, 1, 0}, {Op::STREAM, 20, 23, 2, 0}, {Op::FLUSH, 0, 23, 2, 0}}},
    {"when_full_a_full_buffer_waits_for_the_next_piece",
     WHEN_FULL,
     true,
     {{Op::PUT, 5, 0, 0, 5}, {Op::PUT, 3, 0, 0, 8}, {Op::PUT, 1, 8, 1, 1}}},
    {"when_full_a_piece_that_does_not_fit_flushes_first",
     WHEN_FULL,
     true,
     {{Op::PUT, 5, 0, 0, 5}, {Op::PUT, 4, 5, 1, 4}, {Op::FLUSH, 0, 9, 2, 0}}},
    {"when_full_a_piece_of_a_buffer_after_a_flush_goes_directly",
     WHEN_FULL,
     true,
     {{Op::PUT, 2, 0, 0, 2},
      {Op::PUT, 8, 10, 2, 0},
      {Op::PUT, 8, 10, 2, 8},
      {Op::PUT, 20, 38, 4, 0}}},
    {"when_full_room_flushes_when_too_small",
     WHEN_FULL,
     true,
     {{Op::PUT, 6, 0, 0, 6}, {Op::ROOM_AND_COMMIT, 2, 0, 0, 8}, {Op::ROOM_AND_COMMIT, 4, 8, 1, 4}}},
    {"when_full_stream_completes_the_buffer_then_writes_from_the_bytes",
     WHEN_FULL,
     true,
     {{Op::PUT, 2, 0, 0, 2}, {Op::STREAM, 6, 0, 0, 8}, {Op::STREAM, 20, 24, 3, 4}}},
    {"when_full_not_started_writes_at_once",
     WHEN_FULL,
     false,
     {{Op::PUT, 3, 3, 1, 0}, {Op::FLUSH, 0, 3, 1, 0}}},
};

void PrintTo(const SinkCase& c, std::ostream* out) { *out << c.name; }

class ByteSinkTest : public ::testing::TestWithParam<SinkCase> {
 protected:
  void SetUp() override { fake::reset(); }

  // The next `size` bytes of a sequence that never repeats within a case.
  std::string next_bytes(std::size_t size) {
    std::string bytes;
    // The letter follows from the position in the whole case, not in the piece: after 5 bytes the
    // next piece starts with 'f'. Lost or swapped pieces therefore show up in the final
    // comparison. `sent` may grow only after the loop, or the position would advance twice per
    // byte.
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + (sent.size() + i) % 26);
    sent += bytes;
    return bytes;
  }

  void apply(ByteSink& sink, const Step& step) {
    const std::string bytes = next_bytes(step.size);
    switch (step.op) {
      case Op::PUT:
        sink_put(sink, bytes.data(), bytes.size());
        break;
      case Op::STREAM:
        sink_stream(sink, bytes.data(), bytes.size());
        break;
      case Op::ROOM_AND_COMMIT: {
        char* out = sink_room(sink, bytes.size());
        // A failed ASSERT leaves apply alone, before the copy into a null pointer; the steps after
        // it still run.
        ASSERT_NE(out, nullptr);
        std::memcpy(out, bytes.data(), bytes.size());
        sink_commit(sink, bytes.size());
        break;
      }
      case Op::FLUSH:
        sink_flush(sink);
        break;
    }
  }

  std::string sent;
};

TEST_P(ByteSinkTest, WritesHeldBytesByItsPolicy) {
  const SinkCase& c = GetParam();
  ByteSink sink(c.policy);
  sink.handle = fake::STDOUT_HANDLE;
  if (c.started) sink_start(sink);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    apply(sink, step);
    EXPECT_EQ(fake::state().stdout_bytes.size(), step.written) << "step " << i;
    EXPECT_EQ(fake::state().stdout_write_calls, step.writes) << "step " << i;
    EXPECT_EQ(sink.size, step.held) << "step " << i;
  }
  // Whatever the last step left held has to be written before the output can equal everything
  // sent.
  sink_flush(sink);
  EXPECT_EQ(fake::state().stdout_bytes, sent);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ByteSinkTest, ::testing::ValuesIn(sink_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class ByteSinkFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

// A reader that takes 10 bytes: the second block's write falls short.
TEST_F(ByteSinkFailureTest, ShortWriteClosesAWholeBlocksSink) {
  // The first block of 8 fits and the second gets 2 of its 8 bytes in, which gives the 2 writes
  // and 10 bytes expected below.
  fake::state().stdout_capacity = 10;
  ByteSink sink(BLOCKS);
  sink.handle = fake::STDOUT_HANDLE;
  sink_start(sink);
  const std::string bytes(40, 'x');
  sink_stream(sink, bytes.data(), bytes.size());
  EXPECT_TRUE(sink.closed);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(fake::state().stdout_write_calls, 2u);
  // Once closed, the sink hands out no room, and the calls after this must neither reach the
  // system nor end the run.
  EXPECT_EQ(sink_room(sink, 1), nullptr);
  EXPECT_EQ(sink_free_room(sink, 1).begin, nullptr);
  sink_put(sink, bytes.data(), 3);
  sink_put(sink, bytes.data(), 30);
  sink_stream(sink, bytes.data(), 30);
  sink_flush(sink);
  EXPECT_EQ(fake::state().stdout_write_calls, 2u);
  EXPECT_EQ(fake::state().stdout_bytes.size(), 10u);
  EXPECT_TRUE(fake::state().exits.empty());
}

// A write that succeeds and takes nothing is not tried again for ever: the
// sink that must not lose bytes ends the run with its error.
TEST_F(ByteSinkFailureTest, AWriteThatTakesNothingEndsTheRunWithItsError) {
  fake::state().stdout_takes_nothing = true;
  ByteSink sink(WHEN_FULL);
  sink.handle = fake::STDOUT_HANDLE;
  sink_start(sink);
  const std::string bytes(8, 'x');
  sink_put(sink, bytes.data(), 6);
  EXPECT_EQ(exit_code_of([&] { sink_put(sink, bytes.data(), 3); }), 10u);
  EXPECT_EQ(fake::state().stdout_write_calls, 1u);
  EXPECT_TRUE(sink.closed);
}

TEST_F(ByteSinkFailureTest, ShortWriteOfAWhenFullSinkEndsTheRunWithItsError) {
  const std::string bytes(8, 'x');
  for (bool stream : {false, true}) {
    fake::reset();
    fake::state().stdout_capacity = 5;
    ByteSink sink(WHEN_FULL);
    sink.handle = fake::STDOUT_HANDLE;
    sink_start(sink);
    // With 6 bytes held, both calls force a write: a put of 3 does not fit, and a stream of 8
    // fills the buffer with 2 and has 6 left. Either write is longer than the 5 bytes accepted.
    sink_put(sink, bytes.data(), 6);
    try {
      stream ? sink_stream(sink, bytes.data(), 8) : sink_put(sink, bytes.data(), 3);
      // Reached only if the call returns; the fake reports the end of the run by throwing.
      ADD_FAILURE() << "the run did not end";
    } catch (const fake::ExitCalled& exit) {
      EXPECT_EQ(exit.code, 10u);
    }
    EXPECT_EQ(fake::state().stderr_bytes, "Error 10: Failed to write output file.\r\n");
  }
}

// The two policies the program runs with, at their own sizes: pieces one
// byte either side of a block and of the buffer, after held bytes at those
// edges too, never leave more bytes held than the buffer has (a byte
// written past it the address sanitizer sees as well), and arrive whole
// and in order.
TEST(ByteSinkPolicies, PiecesAtTheEdgesOfTheProgramsOwnBuffersStayInside) {
  enum class Way { PUT, STREAM, ROOM };
  for (const SinkPolicy& policy : {REDIRECTED_OUTPUT, EXPORT_FILE}) {
    const std::size_t block = policy.block, capacity = policy.capacity;
    for (const std::size_t held :
         {std::size_t{0}, std::size_t{1}, block - 1, block, capacity - 1}) {
      for (const std::size_t piece : {std::size_t{1}, block - 1, block, block + 1, capacity - 1,
                                      capacity, capacity + 1, 2 * capacity + 1}) {
        for (const Way way : {Way::PUT, Way::STREAM, Way::ROOM}) {
          SCOPED_TRACE(testing::Message() << "buffer " << capacity << ", " << held << " held, "
                                          << piece << " more, way " << static_cast<int>(way));
          fake::reset();
          ByteSink sink(policy);
          sink.handle = fake::STDOUT_HANDLE;
          sink_start(sink);
          std::string sent(held + piece, 0);
          for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 23);
          sink_put(sink, sent.data(), held);
          ASSERT_LE(sink.size, capacity);
          const char* rest = sent.data() + held;
          char* room = way == Way::ROOM ? sink_room(sink, piece) : nullptr;
          if (room != nullptr) {
            std::memcpy(room, rest, piece);
            sink_commit(sink, piece);
          } else if (way == Way::STREAM) {
            sink_stream(sink, rest, piece);
          } else {
            sink_put(sink, rest, piece);
          }
          EXPECT_LE(sink.size, capacity);
          sink_flush(sink);
          EXPECT_TRUE(fake::state().stdout_bytes == sent);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qz
