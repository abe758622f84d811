// Reply dispatch, the version-1 lines and their re-sort by path, the result
// count of both versions, and broken version-1 lists.
#include "writers/reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "fake_os.h"
#include "model/options.h"
#include "service_list_bytes.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "wire/result_list_v1.h"
#include "writers/output.h"

namespace qz {
namespace {

using servicetest::Bytes;
using servicetest::data_of;
using servicetest::exact_prefix;

// Builds reply lists byte by byte, delivers them as copy-data messages to the reply procedure and
// checks what the run makes of them: text written, quits posted, the broken flag, the stage and
// the exit code. list_v1 lays out version-1 messages, while version-2 ones are written out in
// place. The Reply fixture joins the options, the output and the target, so a test sets options,
// delivers, then reads the flushed output. Two tests go without a delivery and call the item
// comparison and the exit code directly. The fake system is shared state and has to be reset
// before the console is probed.
struct V1Item {
  std::uint32_t flags;
  std::u16string path;
  std::u16string name;
};

// Header, records, then each item's name and path.
Bytes list_v1(std::uint32_t total, const std::vector<V1Item>& items) {
  // Seven words make the 28-byte header: the total at byte 8 and the item count at byte 20. The
  // other words hold 161 to 165, so a count read from the wrong place shows up in the output.
  Bytes bytes;
  bytes.u32(0xA1).u32(0xA2).u32(total).u32(0xA3).u32(0xA4);
  bytes.u32(static_cast<std::uint32_t>(items.size())).u32(0xA5);
  for (const V1Item& item : items) bytes.u32(item.flags).u32(0).u32(0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Record i starts at 28 + 12 * i, with the name's offset 4 bytes in and the path's 8 bytes in.
    // The size before each append is where that text will start, so the patch has to come before
    // the text. With one item the name lands at 28 + 12 = 40.
    bytes.patch_u32(28 + 12 * i + 4, bytes.size());
    bytes.text_v1(items[i].name);
    bytes.patch_u32(28 + 12 * i + 8, bytes.size());
    bytes.text_v1(items[i].path);
  }
  return bytes;
}

// Every delivery in a test goes to the same target, so the broken flag, the stage and the options
// carry over from one message to the next until the test sets them back.
class Reply : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    probe_console(out.console);
  }

  // Hands the message to the reply procedure as the system would.
  bool deliver(std::uintptr_t code, const std::vector<std::byte>& block) {
    // The message only points at the block, so the block has to outlive the call. The result tells
    // whether the procedure took the message.
    os::CopyData message;
    message.code = code;
    message.size = static_cast<std::uint32_t>(block.size());
    message.data = data_of(block);
    return reply_window_proc(&reply, message);
  }
  bool deliver(std::uintptr_t code, const Bytes& bytes) {
    return deliver(code, exact_prefix(bytes.bytes, bytes.size()));
  }

  std::string output() {
    // Flushing first brings out text still held back. The result is everything written since the
    // fake was last reset, not just the last list's text.
    flush_output(out.console);
    return fake::state().stdout_bytes;
  }

  Options options;
  Output out;
  // Declared last because it is built from the two members above. Tests change the options after
  // this and the procedure still sees the change.
  ReplyTarget reply{options, out};
};

TEST_F(Reply, VersionOneLinesArePathBackslashName) {
  const Bytes list = list_v1(2, {{0, u"D:\\x", u"a.txt"}, {0, u"D:\\", u"b"}});
  EXPECT_TRUE(deliver(REPLY_LIST_V1, list));
  // The separator is written even after a root's own backslash.
  EXPECT_EQ(output(), "D:\\x\\a.txt\r\nD:\\\\b\r\n");
  EXPECT_EQ(fake::state().quit_posts, 1u);
}

TEST_F(Reply, NameOnlyItemIgnoresItsPath) {
  Bytes list = list_v1(1, {{ITEM_NAME_ONLY | 0x1, u"D:\\x", u"only"}});
  // The path offset of item 0 is at 28 + 8 = 36 and now points far outside the message. The line
  // comes out right only if the name-only flag is tested as a bit, since 0x1 is set beside it, and
  // the path is left alone.
  list.patch_u32(28 + 8, 0xFFFFFFF0);
  deliver(REPLY_LIST_V1, list);
  EXPECT_EQ(output(), "only\r\n");
}

TEST_F(Reply, VersionOneIgnoresColumnsAndExport) {
  options.output_format = OUTPUT_CSV;
  options.highlight = 1;
  options.columns.ids[0] = COLUMN_SIZE;
  options.columns.count = 1;
  deliver(REPLY_LIST_V1, list_v1(1, {{0, u"C:\\", u"x"}}));
  EXPECT_EQ(output(), "C:\\\\x\r\n");
}

// JSON goes to the export file and the console stays empty; the size column asked for has no
// effect. In the third object the root's backslash and the separator are each escaped, and the
// lone surrogate DC80 is written as an escape because it has no UTF-8 form.
TEST_F(Reply, VersionOneWithJsonIsOneFilenameObjectPerItem) {
  options.output_format = OUTPUT_JSON;
  options.columns.ids[0] = COLUMN_SIZE;
  options.columns.count = 1;
  export_open(out.exporter, u"out.json");
  export_start(out.exporter, os::CP_UTF8_CODE);
  deliver(REPLY_LIST_V1, list_v1(3, {{0, u"D:\\x", u"a\"b.txt"},
                                     {ITEM_NAME_ONLY, u"D:\\y", u"only\u00e9"},
                                     {0, u"D:\\", u"\xDC80"}}));
  // The file is closed before its bytes are compared, so nothing is left waiting in the exporter.
  export_close(out.exporter);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(fake::state().files["out.json"].bytes,
            "{\"filename\":\"D:\\\\x\\\\a\\\"b.txt\"}\r\n"
            "{\"filename\":\"only\xC3\xA9\"}\r\n"
            "{\"filename\":\"D:\\\\\\\\\\udc80\"}\r\n");
}

struct SortCase {
  const char* what;
  std::uint32_t sort;
  std::vector<V1Item> items;
  std::string expected;
};

// A failure shows the case's description, not its bytes.
void PrintTo(const SortCase& c, std::ostream* out) { *out << c.what; }

class SortV1 : public Reply, public testing::WithParamInterface<SortCase> {};

TEST_P(SortV1, OnlySortThreeReordersByFoldedPathThenName) {
  const SortCase& c = GetParam();
  options.sort = c.sort;
  // The total is 0 although there are items: the lines follow the item count at byte 20, not the
  // total.
  const Bytes list = list_v1(0, c.items);
  const auto block = exact_prefix(list.bytes, list.size());
  // The sort has to keep its order outside the message, because the sender's block is only lent
  // for reading. The copy is compared after the delivery.
  const auto before = block;
  deliver(REPLY_LIST_V1, block);
  EXPECT_EQ(output(), c.expected);
  EXPECT_EQ(block, before) << "the received block was changed";
}

// Folding is to lower case, which the underscore shows: 0x5F comes before a (0x61) and before a
// folded Z (0x7A), but would follow an unfolded Z (0x5A). The accented letters stay unfolded, so
// 0xC9 comes before 0xE9.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortV1,
    testing::Values(
        SortCase{"paths differing in case sit together, names decide",
                 3,
                 {{0, u"D:\\b", u"x"}, {0, u"d:\\A", u"y"}, {0, u"D:\\a", u"x"}},
                 "D:\\a\\x\r\nd:\\A\\y\r\nD:\\b\\x\r\n"},
        SortCase{"only A-Z fold; a prefix sorts first",
                 3,
                 {{0, u"Z", u"n"},
                  {0, u"\u00e9", u"n"},
                  {0, u"ab", u"n"},
                  {0, u"\u00c9", u"n"},
                  {0, u"_", u"n"},
                  {0, u"a", u"n"}},
                 "_\\n\r\na\\n\r\nab\\n\r\nZ\\n\r\n\xC9\\n\r\n\xE9\\n\r\n"},
        SortCase{"names fold too", 3, {{0, u"p", u"b"}, {0, u"P", u"A"}}, "P\\A\r\np\\b\r\n"},
        SortCase{"path descending keeps the service's order",
                 4,
                 {{0, u"b", u"1"}, {0, u"a", u"2"}, {0, u"c", u"3"}},
                 "b\\1\r\na\\2\r\nc\\3\r\n"},
        SortCase{"name ascending keeps the service's order",
                 1,
                 {{0, u"b", u"z"}, {0, u"a", u"y"}},
                 "b\\z\r\na\\y\r\n"}),
    case_names::ByWhat());

// Differing paths give just -1 or 1; with equal paths the result is the difference of the first
// unequal folded name units, an ended name counting as 0. So a against c gives 97 - 99 = -2, ab
// against A gives 98 - 0 = 98, and 0xC9 against 0xE9 gives 201 - 233 = -32.
TEST(CompareV1Items, PathsGiveTheSignNamesTheDifference) {
  struct Case {
    std::u16string path_a, name_a, path_b, name_b;
    int expected;
  } cases[] = {
      {u"a", u"x", u"c", u"x", -1},
      {u"c", u"x", u"A", u"x", 1},
      {u"abc", u"x", u"ABC", u"x", 0},
      {u"p", u"a", u"p", u"c", -2},
      {u"p", u"ab", u"p", u"A", 98},
      {u"p", u"", u"p", u"a", -97},
      {u"a", u"x", u"ab", u"x", -1},
      {u"_", u"x", u"Z", u"x", -1},
      {u"p", u"\u00c9", u"p", u"\u00e9", -32},
  };
  for (const Case& c : cases) {
    const Bytes bytes = list_v1(0, {{0, c.path_a, c.name_a}, {0, c.path_b, c.name_b}});
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
    EXPECT_EQ(compare_v1_items(item_v1(list, 0), item_v1(list, 1), list), c.expected) << c.expected;
  }
}

TEST_F(Reply, ResultCountOfEitherVersion) {
  options.get_result_count = 1;
  // The largest 32-bit total has to be printed unsigned, and it is printed although the list holds
  // a single item.
  deliver(REPLY_LIST_V1, list_v1(4294967295u, {{0, u"a", u"b"}}));
  Bytes v2;
  v2.u32(12).u32(0).u32(99).u32(0x4).u32(98);
  deliver(REPLY_LIST_V2, v2);
  EXPECT_EQ(output(), "4294967295\r\n12\r\n");
  EXPECT_EQ(fake::state().quit_posts, 2u);
}

// The version-1 total fills bytes 8 to 11, so 11 bytes are one too few and 12 are enough, even
// without the item count. Version 2 has its total in the first word, yet it is not used until the
// whole 20-byte header is there. Each short list still posts its quit, or the message loop would
// go on waiting.
TEST_F(Reply, ResultCountOutsideAShortListIsNotWritten) {
  options.get_result_count = 1;
  const Bytes v1 = list_v1(7, {});
  const Bytes v2 = Bytes().u32(7).u32(0).u32(0).u32(0).u32(0);
  for (std::size_t length : {0, 4, 11}) deliver(REPLY_LIST_V1, exact_prefix(v1.bytes, length));
  for (std::size_t length : {0, 4, 19}) deliver(REPLY_LIST_V2, exact_prefix(v2.bytes, length));
  EXPECT_EQ(output(), "");
  EXPECT_EQ(fake::state().quit_posts, 6u);
  EXPECT_TRUE(reply.broken.load());
  // Cleared by hand, so that the check below speaks for the 12-byte list alone.
  reply.broken = false;
  deliver(REPLY_LIST_V1, exact_prefix(v1.bytes, 12));
  EXPECT_EQ(output(), "7\r\n");
  EXPECT_FALSE(reply.broken.load());
}

TEST_F(Reply, EmptyVersionTwoListWritesNothingAndEndsTheLoop) {
  options.pause = 1;
  // The total says 5 but the second word, the number of records sent, is 0. A list without rows
  // still has to end the loop.
  EXPECT_TRUE(deliver(REPLY_LIST_V2, Bytes().u32(5).u32(0).u32(0).u32(0xFFFF).u32(0)));
  EXPECT_EQ(output(), "");
  EXPECT_EQ(fake::state().quit_posts, 1u);
}

TEST_F(Reply, VersionTwoRowsStopAtTheLastRecordInTheMessage) {
  // Pause asked for, but redirected output cannot page.
  options.pause = 1;
  options.columns.ids[0] = COLUMN_NAME;
  options.columns.count = 1;
  // The header takes 20 bytes and a record 8, so two records end at 20 + 2 * 8 = 36, where the
  // text they share begins. The count claims far more, and the third record is read from the text
  // at 36; a fourth would start at 44 and run past the end.
  Bytes list;
  list.u32(2).u32(0xFFFFFFFF).u32(0).u32(0x1).u32(0);
  list.u32(0).u32(36).u32(0).u32(36);
  list.text_v2(u"n1");
  deliver(REPLY_LIST_V2, list);
  // The text's own bytes make a third record; its data_offset lies outside,
  // so its row is empty. Nothing past the message is written.
  EXPECT_EQ(output(), "n1\r\nn1\r\n\r\n");
  EXPECT_EQ(fake::state().quit_posts, 1u);
  EXPECT_TRUE(reply.broken.load());
}

// What a broken list takes from the run depends on what the run reads of
// it: rows read every record, value and text; a count and the answer to
// -has-results the header alone.
TEST_F(Reply, ABreakCountsWhereTheRunReadsTheList) {
  enum Mode { ROWS, COUNT, HAS_RESULTS };
  const Bytes v2_good = Bytes().u32(1).u32(1).u32(0).u32(0x10).u32(0).u32(0).u32(28).u64(5);
  // Three records would need 20 + 3 * 8 = 44 bytes, and the message has 36.
  Bytes v2_records_cut = v2_good;
  v2_records_cut.patch_u32(4, 3);
  Bytes v2_value_outside = v2_good;
  // Byte 24 is the record's data offset; 40 lies past the 36 bytes of the message.
  v2_value_outside.patch_u32(24, 40);
  // Built whole, in 48 bytes; the cases below cut it by the length delivered. At 46 bytes the path
  // loses its terminator, and at 20 the item count is gone but the total is still there.
  Bytes v1_unterminated = list_v1(1, {{0, u"p", u"n"}});
  struct Case {
    const char* what;
    std::uintptr_t code;
    Bytes list;
    std::size_t length;  // bytes delivered; 0: all
    bool broken[3];      // rows, count, -has-results
  } cases[] = {
      {"v2 whole", REPLY_LIST_V2, v2_good, 0, {false, false, false}},
      {"v2 records cut", REPLY_LIST_V2, v2_records_cut, 0, {true, false, false}},
      {"v2 value outside", REPLY_LIST_V2, v2_value_outside, 0, {true, false, false}},
      {"v2 short header", REPLY_LIST_V2, v2_good, 19, {true, true, true}},
      {"v1 whole", REPLY_LIST_V1, v1_unterminated, 0, {false, false, false}},
      {"v1 without its last terminator",
       REPLY_LIST_V1,
       v1_unterminated,
       v1_unterminated.size() - 2,
       {true, false, false}},
      {"v1 without its count", REPLY_LIST_V1, v1_unterminated, 20, {true, false, true}},
      {"v1 without its total", REPLY_LIST_V1, v1_unterminated, 11, {true, true, true}},
  };
  for (const Case& c : cases) {
    for (Mode mode : {ROWS, COUNT, HAS_RESULTS}) {
      SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(mode));
      options.get_result_count = mode == COUNT ? 1 : 0;
      options.has_results = mode == HAS_RESULTS ? 1 : 0;
      reply.broken = false;
      deliver(c.code, exact_prefix(c.list.bytes, c.length == 0 ? c.list.size() : c.length));
      EXPECT_EQ(reply.broken.load(), c.broken[mode]);
    }
  }
}

// Each list leaves the run's output complete, and the stage says so for
// the reply's deadline; once the end is claimed, a list is taken and not
// written.
TEST_F(Reply, AHandledListLeavesTheStageHandled) {
  options.get_result_count = 1;
  deliver(REPLY_LIST_V1, list_v1(3, {{0, u"a", u"b"}}));
  EXPECT_EQ(reply.stage.load(), ReplyStage::HANDLED);
  deliver(REPLY_LIST_V2, Bytes().u32(5).u32(0).u32(0).u32(0).u32(0));
  EXPECT_EQ(reply.stage.load(), ReplyStage::HANDLED);
  EXPECT_EQ(output(), "3\r\n5\r\n");
  // From this stage handling cannot begin, so the procedure answers that it took the message but
  // leaves both output and stage as they were.
  reply.stage = ReplyStage::ENDING;
  EXPECT_TRUE(deliver(REPLY_LIST_V1, list_v1(4, {})));
  EXPECT_EQ(output(), "3\r\n5\r\n");
  EXPECT_EQ(reply.stage.load(), ReplyStage::ENDING);
}

// 13 only for -has-results with nothing found.
TEST_F(Reply, TheExitCodeOfACompletedRun) {
  struct Case {
    std::uint32_t has_results;
    bool found;
    int code;
  };
  for (const Case c : {Case{0, false, 0}, Case{0, true, 0}, Case{1, true, 0}, Case{1, false, 13}}) {
    options.has_results = c.has_results;
    reply.found = c.found;
    reply.broken = false;
    EXPECT_EQ(completed_run_code(reply), c.code) << c.has_results << " " << c.found;
    // A broken list is error 14 whatever was found.
    reply.broken = true;
    EXPECT_EQ(completed_run_code(reply), 14) << c.has_results << " " << c.found;
  }
}

// The list itself is well formed, so the code alone turns it away. No quit is posted either, and
// the loop goes on waiting for the real reply.
TEST_F(Reply, OtherCodesAreLeftToTheDefaultProcedure) {
  for (std::uintptr_t code : {2u, 5u, 18u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(deliver(code, list_v1(3, {{0, u"a", u"b"}})));
  }
  EXPECT_EQ(output(), "");
  EXPECT_EQ(fake::state().quit_posts, 0u);
}

// ---- broken version-1 lists ------------------------------------------------

TEST_F(Reply, VersionOneTruncatedAtEveryLength) {
  const Bytes list = list_v1(3, {{0, u"C:\\p", u"one"}, {0, u"C:\\q", u"two"}, {0, u"r", u"3"}});
  for (std::size_t length = 0; length <= list.bytes.size(); ++length) {
    SCOPED_TRACE(length);
    fake::reset();
    probe_console(out.console);
    deliver(REPLY_LIST_V1, exact_prefix(list.bytes, length));
    const std::string text = output();
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
      ++lines;
    }
    // Only whole records after the 28-byte header give lines: 52 bytes hold (52 - 28) / 12 = 2. A
    // record whose texts are cut off still gives its line, with whatever text is left.
    const std::size_t fit = length >= 28 ? (length - 28) / 12 : 0;
    EXPECT_EQ(lines, std::min<std::size_t>(3, fit));
    EXPECT_EQ(fake::state().quit_posts, 1u);
    // Every cut takes a record or a text's end (the last text ends the list).
    EXPECT_EQ(reply.broken.exchange(false), length < list.size());
  }
}

// A text that cannot be read whole is shortened or left empty, and the line with its separator is
// still written. Offset 56 equals the message's size, so not even a terminator fits there.
// Dropping 2 bytes takes only the terminator and leaves pa; dropping 3 also splits the a, and p
// remains.
TEST_F(Reply, VersionOneTextsOutsideOrUnterminated) {
  struct Case {
    const char* what;
    std::uint32_t name_offset, path_offset;  // 0: as built
    std::size_t cut;                         // bytes dropped from the end
    std::string expected;
  } cases[] = {
      {"path outside", 0, 0xFFFFFFFF, 0, "\\name\r\n"},
      {"both outside", 1000, 0x80000000, 0, "\\\r\n"},
      {"path at the very end", 0, 56, 0, "\\name\r\n"},
      {"path without terminator", 0, 0, 2, "pa\\name\r\n"},
      {"path cut inside a unit", 0, 0, 3, "p\\name\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::reset();
    probe_console(out.console);
    Bytes list = list_v1(1, {{0, u"pa", u"name"}});  // name at 40, path at 50, 56 bytes
    if (c.name_offset != 0) list.patch_u32(32, c.name_offset);
    if (c.path_offset != 0) list.patch_u32(36, c.path_offset);
    reply.broken = false;
    deliver(REPLY_LIST_V1, exact_prefix(list.bytes, list.size() - c.cut));
    EXPECT_EQ(output(), c.expected);
    EXPECT_TRUE(reply.broken.load());
  }
}

TEST_F(Reply, VersionOneTextsAtOddOffsets) {
  Bytes list;
  list.u32(0).u32(0).u32(1).u32(0).u32(0).u32(1).u32(0);
  // The odd byte at 40 pushes the name to 41 and, 10 bytes on, the path to 51. Units at odd
  // addresses must not be read through an aligned 16-bit pointer.
  list.u32(0).u32(41).u32(51).u8(0xEE);
  list.text_v1(u"name").text_v1(u"pa");
  deliver(REPLY_LIST_V1, list);
  EXPECT_EQ(output(), "pa\\name\r\n");
}

TEST_F(Reply, VersionOneCountFarPastTheEndIsCut) {
  options.sort = 3;
  Bytes list = list_v1(1, {{0, u"p", u"n"}});
  // The message has room for (48 - 28) / 12 = 1 record. The claimed count times 12 does not fit in
  // 32 bits, so the limit has to come from the message's size, and it has to hold for the sort as
  // well as for the lines.
  list.patch_u32(20, 0xFFFFFFFF);
  deliver(REPLY_LIST_V1, list);
  EXPECT_EQ(output(), "p\\n\r\n");
}

}  // namespace
}  // namespace qz
