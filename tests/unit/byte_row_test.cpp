/*
 * Checks the ASCII narrowing functions and the byte row, which writes text into a buffer of fixed
 * size. The first test builds plain texts of 0 to 40 units and then changes one unit at a time to
 * see which are refused. The second runs a table of small writers through row_of, which gives each
 * a buffer of exactly the stated room and returns the bytes written, or "<failed>" for a row that
 * is not ok. A case with no room skips row_of and uses an empty ByteRoom.
 */
#include "sinks/byte_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every length around the 4- and 16-unit steps, with one unit of each kind
// at every place: only texts of units below 0x80 narrow, to their own
// bytes, and without quotes only those that hold none.
TEST(ByteRow, NarrowsExactlyThePlainAsciiTexts) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::u16string text(length, u'a');
    for (std::size_t i = 0; i < length; ++i) {
      // The units count up from the space; place 2 would be the quote, so it becomes an
      // exclamation mark.
      text[i] = static_cast<char16_t>(i % 90 == 2 ? u'!' : u' ' + i % 90);  // no quote
    }
    // The extra '#' shows whether a call writes past the given length.
    std::vector<char> out(length + 1, '#');
    ASSERT_TRUE(qz::narrow_ascii(out.data(), text.data(), length)) << length;
    EXPECT_EQ(std::string(out.data(), length), std::string(text.begin(), text.end()));
    EXPECT_EQ(out[length], '#');
    ASSERT_TRUE(qz::narrow_ascii_without_quotes(out.data(), text.data(), length)) << length;
    EXPECT_EQ(std::string(out.data(), length), std::string(text.begin(), text.end()));
    for (std::size_t at = 0; at < length; ++at) {
      // 0x7F and 0x80 lie on either side of the limit. 0x100 and 0xFF7F have a low byte below
      // 0x80, so a check of the low byte alone would wrongly accept them.
      for (char16_t unit :
           {u'"', u'\x7F', u'\x80', u'\xFF', u'\x100', u'\x7F80', u'\xFF7F', u'\xFFFF'}) {
        std::u16string other = text;
        other[at] = unit;
        const auto trace = testing::Message() << "length " << length << " at " << at << " unit "
                                              << static_cast<unsigned>(unit);
        EXPECT_EQ(qz::narrow_ascii(out.data(), other.data(), length), unit < 0x80) << trace;
        EXPECT_EQ(qz::narrow_ascii_without_quotes(out.data(), other.data(), length),
                  unit < 0x80 && unit != u'"')
            << trace;
      }
    }
  }
}

std::string row_of(std::size_t room, void (*write)(qz::ByteRow&)) {
  std::vector<char> bytes(room);
  qz::ByteRow row({bytes.data(), bytes.data() + room});
  write(row);
  return row.ok() ? std::string(bytes.data(), row.size()) : std::string("<failed>");
}

// A quoted field needs two outer quotes and one more byte for each inner quote: a"b takes 6 bytes,
// so it fits a room of 6 and fails in 5.
TEST(ByteRow, PiecesFillTheRoomAndAnythingElseFailsTheRow) {
  const struct {
    const char* name;
    std::size_t room;
    void (*write)(qz::ByteRow&);
    const char* expected;
  } cases[] = {
      {"text, fill and quotes", 64,
       [](qz::ByteRow& r) {
         r.text(u"ab");
         r.fill(3, '0');
         r.quoted(u"say \"hi\"");
       },
       "ab000\"say \"\"hi\"\"\""},
      {"a field without quotes", 64,
       [](qz::ByteRow& r) { r.quoted(u"C:\\data\\a fairly long name.txt"); },
       "\"C:\\data\\a fairly long name.txt\""},
      {"quotes past sixteen units", 64, [](qz::ByteRow& r) { r.quoted(u"0123456789abcdef\"x"); },
       "\"0123456789abcdef\"\"x\""},
      {"exactly the room", 6, [](qz::ByteRow& r) { r.quoted(u"a\"b"); }, "\"a\"\"b\""},
      {"quotes past the room", 5, [](qz::ByteRow& r) { r.quoted(u"a\"b"); }, "<failed>"},
      {"text past the room", 2, [](qz::ByteRow& r) { r.text(u"abc"); }, "<failed>"},
      {"fill past the room", 2, [](qz::ByteRow& r) { r.fill(3, ' '); }, "<failed>"},
      {"a unit above ASCII", 64, [](qz::ByteRow& r) { r.text(u"caf\u00e9"); }, "<failed>"},
      {"quoted above ASCII", 64, [](qz::ByteRow& r) { r.quoted(u"\u00e9"); }, "<failed>"},
      {"colour", 64, [](qz::ByteRow& r) { r.attribute(7); }, "<failed>"},
      {"highlighting", 64, [](qz::ByteRow& r) { r.highlighted(u"*a*"); }, "<failed>"},
      {"nothing after a failure", 64,
       [](qz::ByteRow& r) {
         // The second text is plain and would fit, so only a remembered failure gives the expected
         // result.
         r.text(u"\u0100");
         r.text(u"abc");
       },
       "<failed>"},
      {"no room at all", 0, [](qz::ByteRow& r) { r.text(u""); }, "<failed>"},
  };
  for (const auto& c : cases) {
    if (c.room == 0) {
      // Without a buffer even an empty text must leave the row failed.
      qz::ByteRow row(qz::ByteRoom{});
      c.write(row);
      EXPECT_FALSE(row.ok()) << c.name;
      continue;
    }
    EXPECT_EQ(row_of(c.room, c.write), c.expected) << c.name;
  }
}

}  // namespace
