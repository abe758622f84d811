// Version-1 lines formatted on worker threads: byte for byte what the
// writing thread alone writes, in either order, whatever the records hold.
#include "writers/v1_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_transcript.h"
#include "exit_code.h"
#include "fake_os.h"
#include "model/options.h"
#include "reply_run.h"
#include "service_list_bytes.h"
#include "sinks/console_text.h"
#include "wire/result_list_v1.h"
#include "writers/output.h"
#include "writers/reply.h"
#include "writers/row_blocks.h"

namespace qz {
namespace {

// A version-1 reply as the reply window receives it.
void deliver_v1(const Options& options, Output& out, const std::vector<unsigned char>& bytes) {
  ReplyTarget target{options, out};
  reply_window_proc(&target, os::CopyData{REPLY_LIST_V1, static_cast<std::uint32_t>(bytes.size()),
                                          reinterpret_cast<const std::byte*>(bytes.data())});
}

using servicetest::Bytes;

constexpr std::uint32_t ITEMS = 9 * BLOCK_ROWS + 77;
constexpr std::uint32_t OUTSIDE = 0xFFFFFFF0u;

std::u16string number_text(std::uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Plain ASCII lines, with the ones a worker leaves to the writing thread
// among them: a unit above 0x7F, a text at an odd offset, a name-only item,
// a text outside the message.
std::vector<unsigned char> v1_list(std::uint32_t items = ITEMS) {
  Bytes bytes;
  bytes.u32(0).u32(0).u32(items).u32(0).u32(0).u32(items).u32(0);
  const std::size_t records = bytes.size();
  for (std::uint32_t i = 0; i < 3 * items; ++i) bytes.u32(0);
  for (std::uint32_t i = 0; i < items; ++i) {
    std::u16string name = u"file" + number_text(i * 7919 % items) + u".txt";
    if (i % 89 == 3) name += u"\u00e9";
    std::u16string path =
        u"C:\\" + std::u16string(i % 3 == 0 ? u"Data" : u"data") + u"\\f" + number_text(i % 41);
    if (i % 101 == 9) bytes.u8(0);  // the name at an odd offset
    const std::size_t name_at = bytes.size();
    bytes.text_v1(name);
    if (bytes.size() % 2 != 0) bytes.u8(0);
    const std::size_t path_at = bytes.size();
    bytes.text_v1(path);
    bytes.patch_u32(records + 12 * i, i % 97 == 1 ? ITEM_NAME_ONLY : 0);
    bytes.patch_u32(records + 12 * i + 4, static_cast<std::uint32_t>(name_at));
    bytes.patch_u32(records + 12 * i + 8,
                    i % 113 == 2 ? OUTSIDE : static_cast<std::uint32_t>(path_at));
  }
  return bytes.bytes;
}

std::string lines(const std::vector<unsigned char>& bytes, std::uint32_t sort, int workers) {
  fake::reset();
  Options options;
  Output out;
  options.row_workers = workers;
  options.sort = sort;
  probe_console(out.console);
  deliver_v1(options, out, bytes);
  flush_output(out.console);
  return fake::state().stdout_bytes;
}

// The lines of a reply on a console whose buffer holds every one of them,
// with as many workers as `processors` make.
std::u16string console_lines(const std::vector<unsigned char>& bytes, std::uint32_t items,
                             std::uint32_t sort, std::uint32_t processors) {
  fake::reset();
  fake::state().processors = processors;
  fake::make_console(120, 25, static_cast<int>(items) + 30);
  Options options;
  Output out;
  options.sort = sort;
  probe_console(out.console);
  deliver_v1(options, out, bytes);
  flush_output(out.console);
  return consoletest::transcript();
}

// Lists one line either side of the fewest that go to workers, and one line
// past a block, in both orders, redirected and on a console (which workers
// never write to): the same lines in the same order as one thread writes.
TEST(V1Lines, ListsAtEachBlockEdgeMatchTheWritingThreadAlone) {
  for (const std::uint32_t items :
       {MIN_ROWS_FOR_WORKERS - 1, MIN_ROWS_FOR_WORKERS, MIN_ROWS_FOR_WORKERS + 1,
        MIN_ROWS_FOR_WORKERS + BLOCK_ROWS + 1}) {
    const std::vector<unsigned char> bytes = v1_list(items);
    for (std::uint32_t sort : {1u, 3u}) {
      SCOPED_TRACE(testing::Message() << items << " lines, sort " << sort);
      const std::string alone = lines(bytes, sort, 0);
      const std::string shared = lines(bytes, sort, 3);
      EXPECT_GE(fake::state().threads_started, items >= MIN_ROWS_FOR_WORKERS ? 3u : 0u);
      std::size_t count = 0;
      for (std::size_t at = alone.find("\r\n"); at != std::string::npos;
           at = alone.find("\r\n", at + 2)) {
        ++count;
      }
      EXPECT_EQ(count, items);
      EXPECT_TRUE(shared == alone);
      const std::u16string console_alone = console_lines(bytes, items, sort, 1);
      EXPECT_NE(console_alone.find(u"file1.txt"), std::u16string::npos);
      EXPECT_TRUE(console_lines(bytes, items, sort, 4) == console_alone);
    }
  }
}

TEST(V1Lines, WorkersWriteWhatTheWritingThreadWritesAlone) {
  const std::vector<unsigned char> bytes = v1_list();
  for (std::uint32_t sort : {1u, 3u}) {
    SCOPED_TRACE(sort);
    const std::string alone = lines(bytes, sort, 0);
    EXPECT_EQ(fake::state().threads_started, 0u);
    const std::string shared = lines(bytes, sort, 3);
    EXPECT_GE(fake::state().threads_started, 3u);
    EXPECT_GT(alone.size(), ITEMS * 15u);
    EXPECT_TRUE(shared == alone);
  }
}

// Messages cut in their records, in their texts and one byte short, each a
// block of exactly its size, so that the address sanitizer sees any read
// past it from any thread.
TEST(V1Lines, MessagesCutShortAreReadAlikeByEveryThread) {
  const std::vector<unsigned char> whole = v1_list();
  const std::size_t records_end = 28 + 12 * std::size_t{ITEMS};
  for (std::size_t length :
       {28 + 12 * std::size_t{MIN_ROWS_FOR_WORKERS + 9} + 5,
        records_end + (whole.size() - records_end) / 3 + 1, whole.size() - 1}) {
    SCOPED_TRACE(length);
    const std::vector<unsigned char> cut(whole.begin(),
                                         whole.begin() + static_cast<std::ptrdiff_t>(length));
    for (std::uint32_t sort : {1u, 3u}) {
      const std::string alone = lines(cut, sort, 0);
      const std::string shared = lines(cut, sort, 2);
      EXPECT_GE(fake::state().threads_started, 2u);
      EXPECT_GE(alone.size(), 2u * MIN_ROWS_FOR_WORKERS);  // a line end at least for each
      EXPECT_TRUE(shared == alone);
    }
  }
}

TEST(V1Lines, AReaderThatGoesStopsTheLines) {
  const std::vector<unsigned char> bytes = v1_list();
  std::string outputs[2];
  std::uint32_t writes[2];
  for (int workers : {0, 3}) {
    fake::reset();
    fake::state().stdout_capacity = 100000;
    Options options;
    Output out;
    options.row_workers = workers;
    options.sort = 3;
    probe_console(out.console);
    EXPECT_EQ(exit_code_of([&] {
                deliver_v1(options, out, bytes);
                flush_output(out.console);
              }),
              10u);
    EXPECT_TRUE(out.console.redirected.closed);
    outputs[workers != 0] = fake::state().stdout_bytes;
    writes[workers != 0] = fake::state().stdout_write_calls;
  }
  EXPECT_TRUE(outputs[0] == outputs[1]);
  EXPECT_EQ(writes[0], writes[1]);
}

// A text outside the message past the point where the reader went: one
// thread never reads it, and the run ends as it would have; so it must with
// workers that formatted it ahead. Lines of about 300 bytes fill the
// output's buffer, whose first write finds the reader gone, within the
// first block, which a worker formats whole; the broken line is near its end.
TEST(V1Lines, ABreakPastAReaderGoneIsNotTheRunsWithWorkers) {
  Bytes bytes;
  bytes.u32(0).u32(0).u32(ITEMS).u32(0).u32(0).u32(ITEMS).u32(0);
  const std::size_t records = bytes.size();
  for (std::uint32_t i = 0; i < 3 * ITEMS; ++i) bytes.u32(0);
  for (std::uint32_t i = 0; i < ITEMS; ++i) {
    const std::size_t name_at = bytes.size();
    bytes.text_v1(u"file" + number_text(i) + u".txt");
    const std::size_t path_at = bytes.size();
    bytes.text_v1(u"C:\\" + std::u16string(280, u'd'));
    bytes.patch_u32(records + 12 * i + 4, static_cast<std::uint32_t>(name_at));
    bytes.patch_u32(records + 12 * i + 8,
                    i == BLOCK_ROWS - 10 ? OUTSIDE : static_cast<std::uint32_t>(path_at));
  }
  const auto run = [&](int workers, bool reader_gone) {
    fake::reset();
    return replytest::exit_code_after_reply(REPLY_LIST_V1, bytes.bytes, workers, reader_gone);
  };
  for (int workers = 0; workers <= MAX_ROW_WORKERS; ++workers) {
    SCOPED_TRACE(workers);
    EXPECT_EQ(run(workers, false), static_cast<std::uint32_t>(ERROR_REPLY_MALFORMED));
    EXPECT_EQ(run(workers, true), 0u);
  }
}

}  // namespace
}  // namespace qz
