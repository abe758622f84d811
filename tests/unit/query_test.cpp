// The two search queries byte for byte, the flags derived from options and
// columns, and what counts as an accepted query.
#include "wire/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os.h"
#include "model/options.h"
#include "service/service_window.h"

namespace qz {
namespace {

using Payload = std::vector<unsigned char>;

// Each test starts from the same search: reply window 0x12345678, the single column
// COLUMN_FILENAME and the text "abc". A test sets only the options it is about; expected bytes for
// the rest come from here or from the defaults of Options.
class QueryTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    link.reply_window = 0x12345678;
    options.columns.ids[0] = COLUMN_FILENAME;
    options.columns.count = 1;
    set_search_text(u"abc");
  }

  // Replaces the text, so a test may call it again after SetUp. The terminator is stored in
  // search_text but not counted in search_pos: "abc" stores four units and sets search_pos to 3,
  // and an empty text stores the lone terminator and sets 0.
  void set_search_text(const std::u16string& text) {
    options.search_text.assign(text.begin(), text.end());
    options.search_text.push_back(0);
    options.search_pos = text.size();
  }

  Options options;
  ServiceLink link;
};

// Seven little-endian 32-bit fields take 28 bytes and the text follows directly, two bytes a unit:
// 28 + 6 + 2 = 36 bytes. No limit and no sort are set here, so the test also pins what the
// defaults put on the wire.
TEST_F(QueryTest, VersionTwoOfAPlainSearch) {
  const Payload expected = {
      0x78, 0x56, 0x34, 0x12,             // reply_window
      0x01, 0x00, 0x00, 0x00,             // reply_id: answer with dwData 1
      0x00, 0x00, 0x00, 0x00,             // search_flags
      0x00, 0x00, 0x00, 0x00,             // offset
      0xFF, 0xFF, 0xFF, 0xFF,             // max_results: no limit
      0x04, 0x00, 0x00, 0x00,             // request_flags: REQUEST_FILENAME
      0x01, 0x00, 0x00, 0x00,             // sort: name ascending
      'a',  0x00, 'b',  0x00, 'c', 0x00,  // search text
      0x00, 0x00,                         // terminator
  };
  EXPECT_EQ(build_query_v2(options, link.reply_window), expected);
}

// This layout has five fields before the text, 20 bytes, and no request_flags or sort. The offset
// field is still present and must stay zero even with the option at 100.
TEST_F(QueryTest, VersionOneNeverCarriesTheOffset) {
  options.offset = 100;
  // Four different bytes, so that a swapped byte order would show in the payload.
  options.max_results = 0x0A0B0C0D;
  options.match_path = 1;
  const Payload expected = {
      0x78, 0x56, 0x34, 0x12,             // reply_window
      0x00, 0x00, 0x00, 0x00,             // reply_id: answer with dwData 0
      0x04, 0x00, 0x00, 0x00,             // search_flags: MATCH_PATH
      0x00, 0x00, 0x00, 0x00,             // offset: not sent in this version
      0x0D, 0x0C, 0x0B, 0x0A,             // max_results
      'a',  0x00, 'b',  0x00, 'c', 0x00,  // search text
      0x00, 0x00,                         // terminator
  };
  EXPECT_EQ(build_query_v1(options, link.reply_window), expected);
}

TEST_F(QueryTest, VersionTwoCarriesOffsetLimitColumnsAndSort) {
  options.offset = 100;
  options.max_results = 5;
  options.sort = 14;
  options.columns.ids[0] = COLUMN_NAME;
  options.columns.ids[1] = COLUMN_SIZE;
  options.columns.count = 2;
  // One unit above the ASCII range: it must leave as the UTF-16 bytes E9 00, not in a multibyte
  // encoding.
  set_search_text(u"\u00e9");
  const Payload expected = {
      0x78, 0x56, 0x34, 0x12,  // reply_window
      0x01, 0x00, 0x00, 0x00,  // reply_id
      0x00, 0x00, 0x00, 0x00,  // search_flags
      0x64, 0x00, 0x00, 0x00,  // offset 100
      0x05, 0x00, 0x00, 0x00,  // max_results
      0x11, 0x00, 0x00, 0x00,  // request_flags: REQUEST_NAME | REQUEST_SIZE
      0x0E, 0x00, 0x00, 0x00,  // sort, as given
      0xE9, 0x00,              // search text, UTF-16
      0x00, 0x00,              // terminator
  };
  EXPECT_EQ(build_query_v2(options, link.reply_window), expected);
}

// A count needs no rows, so the limit of 7 and the two columns set here must both reach the wire
// as zero. With an empty text the sizes are the fixed fields plus one terminator: 28 + 2 = 30
// bytes, and 20 + 2 = 22 for version 1.
TEST_F(QueryTest, ResultCountAsksForTheCountAloneWithAnEmptyText) {
  options.get_result_count = 1;
  options.max_results = 7;
  options.columns.ids[1] = COLUMN_SIZE;
  options.columns.count = 2;
  set_search_text(u"");
  const Payload v2 = build_query_v2(options, link.reply_window);
  ASSERT_EQ(v2.size(), 30u);
  // The first 16 bytes, from reply_window to offset, are skipped; the comparison starts at
  // max_results.
  EXPECT_EQ(Payload(v2.begin() + 16, v2.end()), (Payload{0, 0, 0, 0,  // max_results
                                                         0, 0, 0, 0,  // request_flags
                                                         1, 0, 0, 0,  // sort
                                                         0, 0}));     // the lone terminator
  const Payload v1 = build_query_v1(options, link.reply_window);
  ASSERT_EQ(v1.size(), 22u);
  EXPECT_EQ(Payload(v1.begin() + 16, v1.end()), (Payload{0, 0, 0, 0, 0, 0}));
}

// A 64-bit program's window handle is sent as its low 32 bits, the only
// significant ones, in the same four bytes: both builds send the same query.
TEST_F(QueryTest, TheReplyWindowCrossesAsThirtyTwoBits) {
  // The second and third windows have bits set in the upper half, which must vanish:
  // 0x00000001000A0B0C leaves 0x000A0B0C, sent lowest byte first.
  struct Case {
    std::uint64_t window;
    Payload wire;
  } cases[] = {
      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {0xFFFFFFFF80001234, {0x34, 0x12, 0x00, 0x80}},
      {0x00000001000A0B0C, {0x0C, 0x0B, 0x0A, 0x00}},
  };
  // Queries built for window 0 supply the bytes after the first four. Joined to each case's window
  // bytes they form the whole expected query, so the window may influence nothing but its own
  // field.
  const Payload v2_zero = build_query_v2(options, 0), v1_zero = build_query_v1(options, 0);
  const Payload v2_tail(v2_zero.begin() + 4, v2_zero.end());
  const Payload v1_tail(v1_zero.begin() + 4, v1_zero.end());
  for (const Case& c : cases) {
    const auto window = static_cast<os::WindowHandle>(c.window);
    Payload v2 = c.wire, v1 = c.wire;
    v2.insert(v2.end(), v2_tail.begin(), v2_tail.end());
    v1.insert(v1.end(), v1_tail.begin(), v1_tail.end());
    EXPECT_EQ(build_query_v2(options, window), v2) << std::hex << c.window;
    EXPECT_EQ(build_query_v1(options, window), v1) << std::hex << c.window;
  }
}

// Any nonzero option sets its bit, whatever the value: 2 for the path still gives 0x04, and
// 0xFFFFFFFF for the case still gives 0x01. All four together are 0x01 + 0x02 + 0x04 + 0x10 =
// 0x17. Each round writes all four options, so no case inherits from the one before.
TEST_F(QueryTest, SearchFlagsOneBitPerMatchingOption) {
  struct Case {
    std::uint32_t match_case, whole_word, path, diacritics, expected;
  } cases[] = {
      {0, 0, 0, 0, 0x00}, {1, 0, 0, 0, 0x01}, {0, 1, 0, 0, 0x02},          {0, 0, 2, 0, 0x04},
      {0, 0, 0, 1, 0x10}, {1, 0, 0, 1, 0x11}, {0xFFFFFFFF, 1, 1, 1, 0x17},
  };
  for (const Case& c : cases) {
    options.match_case = c.match_case;
    options.match_whole_word = c.whole_word;
    options.match_path = c.path;
    options.match_diacritics = c.diacritics;
    EXPECT_EQ(search_flags_for(options), c.expected) << c.expected;
  }
}

// Every column, by id.
std::vector<std::uint32_t> all_columns() {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 0; id < COLUMN_COUNT; ++id) ids.push_back(id);
  return ids;
}

// The mask of all columns treats a count of 32 apart, because shifting a 32-bit value by 32 is
// undefined. The last case adds two ids past the end, COLUMN_COUNT and 0xFFFFFFFF, which must
// contribute no bit.
TEST(RequestFlags, OneBitPerColumn) {
  // The request bits are the lowest ones, one a column.
  constexpr std::uint32_t every_bit = COLUMN_COUNT == 32 ? ~0u : (1u << COLUMN_COUNT) - 1;
  struct Case {
    std::vector<std::uint32_t> ids;
    std::uint32_t expected;
  } cases[] = {
      {{}, 0},
      {{COLUMN_NAME, COLUMN_SIZE}, 0x11},
      {{COLUMN_HIGHLIGHTED_FILENAME}, 0x8000},
      {{COLUMN_FILENAME, COLUMN_PATH, COLUMN_DATE_MODIFIED}, 0x46},
      {{COLUMN_HIGHLIGHTED_NAME, COLUMN_HIGHLIGHTED_PATH, COLUMN_EXTENSION}, 0x6008},
      {{COLUMN_DATE_CREATED, COLUMN_DATE_ACCESSED, COLUMN_ATTRIBUTES, COLUMN_FILE_LIST_FILENAME},
       0x3A0},
      {{COLUMN_RUN_COUNT, COLUMN_DATE_RUN, COLUMN_DATE_RECENTLY_CHANGED}, 0x1C00},
      {all_columns(), every_bit},
      {{COLUMN_NAME, COLUMN_COUNT, 0xFFFFFFFF}, 0x1},
  };
  for (const Case& c : cases) {
    // A new list for each case: the loop below appends from the count a fresh ColumnList starts
    // with.
    ColumnList list;
    for (std::uint32_t id : c.ids) list.ids[list.count++] = id;
    EXPECT_EQ(request_flags_for_columns(list), c.expected) << std::hex << c.expected;
  }
}

TEST_F(QueryTest, OnlyAnAnswerOfExactlyOneIsAcceptance) {
  // The window's handler captures this by reference, so one registered window can give a different
  // answer in each round.
  std::intptr_t answer = 0;
  link.service_window = fake::add_window(u"VELMORA_TASKBAR_NOTIFICATION",
                                         [&answer](std::uint32_t, std::uintptr_t, std::intptr_t,
                                                   const os::CopyData*) { return answer; });
  struct Case {
    std::intptr_t answer;
    int accepted;
  } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}, {0x100000001, 0}};
  // The low 32 bits of 0x100000001 are exactly 1, so a check that narrowed the answer first would
  // wrongly accept it.
  for (const Case& c : cases) {
    answer = c.answer;
    EXPECT_EQ(send_query_v2(options, link), c.accepted) << c.answer;
    EXPECT_EQ(send_query_v1(options, link), c.accepted) << c.answer;
  }
}

// Sends both versions and reads them back in sending order. The payloads are compared with the
// builders' output, whose bytes the tests above pin, so only the envelope is new here: the target,
// the message, the reply window in wparam and the version's code.
TEST_F(QueryTest, SendsTheEnvelopeToTheServiceWindow) {
  link.service_window = fake::add_window(
      u"VELMORA_TASKBAR_NOTIFICATION",
      [](std::uint32_t, std::uintptr_t, std::intptr_t, const os::CopyData*) { return 1; });
  send_query_v2(options, link);
  send_query_v1(options, link);
  const auto& sent = fake::state().sent;
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].to, link.service_window);
  EXPECT_EQ(sent[0].message, os::WM_COPYDATA_CODE);
  EXPECT_EQ(sent[0].wparam, link.reply_window);
  EXPECT_EQ(sent[0].code, QUERY_V2);
  EXPECT_EQ(sent[0].payload, build_query_v2(options, link.reply_window));
  EXPECT_EQ(sent[1].wparam, link.reply_window);
  EXPECT_EQ(sent[1].code, QUERY_V1);
  EXPECT_EQ(sent[1].payload, build_query_v1(options, link.reply_window));
}

}  // namespace
}  // namespace qz
