/*
 * Checks the bounded text functions and the two number readers on UTF-16 text. The append and copy
 * tests write into a buffer with guard units, read the text back up to its terminator, and mostly
 * also check that the guard is unchanged. The number test gives the same text to the strict and
 * the lenient reader, so one table shows where they part. Each test builds its own data and
 * depends on no other.
 */
#include "base/text_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qz::append_bounded;
using qz::copy_limited;
using qz::parse_number;
using qz::parse_number_exact;
using qz::text_length;

// A buffer with guard units after the capacity, to catch writes past it.
struct Bounded {
  static constexpr std::size_t kGuard = 4;
  // The guard comes on top of the capacity, so a write up to kGuard units too far still lands
  // inside the string and shows as a changed '#'.
  explicit Bounded(std::size_t capacity) : capacity(capacity), units(capacity + kGuard, u'#') {
    // Appending starts from the terminator, so the buffer must begin as an empty text rather than
    // a run of '#'.
    units[0] = 0;
  }
  std::u16string text() const { return std::u16string(units.data()); }
  bool guard_intact() const {
    for (std::size_t i = capacity; i < units.size(); ++i) {
      if (units[i] != u'#') return false;
    }
    return true;
  }
  std::size_t capacity;
  std::u16string units;
};

TEST(AppendBounded, AppendsToTheTerminatedText) {
  Bounded b(260);
  append_bounded(b.units.data(), b.capacity, u"attrib:");
  append_bounded(b.units.data(), b.capacity, u"hs");
  EXPECT_EQ(b.text(), u"attrib:hs");
}

TEST(AppendBounded, CutsAtCapacityMinusOneAndAlwaysTerminates) {
  struct Case {
    std::size_t already;
    std::size_t added;
    std::size_t expected;
  };
  // A capacity of 260 leaves room for 259 units and the terminator: 100 + 159 fills it exactly,
  // 100 + 158 leaves one unit free.
  const Case cases[] = {
      {259, 5, 259},  // full: nothing appended
      {258, 5, 259},  // one unit fits
      {0, 300, 259},  // one long text cut
      {100, 159, 259}, {100, 158, 258},
  };
  for (const Case& c : cases) {
    Bounded b(260);
    append_bounded(b.units.data(), b.capacity, std::u16string(c.already, u'a'));
    append_bounded(b.units.data(), b.capacity, std::u16string(c.added, u'b'));
    EXPECT_EQ(text_length(b.units.data()), c.expected) << c.already << "+" << c.added;
    EXPECT_EQ(b.units[c.expected], 0);
    EXPECT_TRUE(b.guard_intact());
  }
}

TEST(AppendBounded, UnterminatedBufferIsTreatedAsFull) {
  Bounded b(8);
  for (std::size_t i = 0; i < b.capacity; ++i) b.units[i] = u'x';
  append_bounded(b.units.data(), b.capacity, u"more");
  // Nothing of the new text goes in, but the eighth x gives way to a terminator, which leaves
  // seven.
  EXPECT_EQ(b.text(), u"xxxxxxx");
  EXPECT_TRUE(b.guard_intact());
}

TEST(CopyLimited, KeepsAtMost259Units) {
  const std::size_t lengths[] = {0, 1, 258, 259, 260, 300};
  for (std::size_t length : lengths) {
    Bounded b(260);
    copy_limited(b.units.data(), std::u16string(length, u'n'));
    EXPECT_EQ(b.text(), std::u16string(std::min<std::size_t>(length, 259), u'n')) << length;
    EXPECT_TRUE(b.guard_intact());
  }
}

TEST(CopyLimited, StopsAtTheTerminatorOfTheSource) {
  Bounded b(260);
  // The explicit length of 5 carries the zero unit into the view; without it the view itself would
  // end at "ab" and the test would prove nothing.
  copy_limited(b.units.data(), std::u16string_view(u"ab\0cd", 5));
  EXPECT_EQ(b.text(), u"ab");
}

}  // namespace

namespace {

// What the command line takes as a number, and what the settings file
// still reads leniently from the same text.
TEST(ParseNumberExact, TakesWholeNumbersThatFitIn32Bits) {
  struct Case {
    const char16_t* text;
    bool taken;
    std::uint32_t value;  // when taken
    std::uint32_t lenient;
  } cases[] = {
      {u"0", true, 0, 0},
      {u"7", true, 7, 7},
      {u"010", true, 10, 10},
      {u"4294967295", true, 4294967295u, 4294967295u},
      {u"0x1F", true, 31, 31},
      {u"0XfF", true, 255, 255},
      {u"0xFFFFFFFF", true, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {u"0x00000000000000001", true, 1, 1},
      {u"4294967296", false, 0, 0},
      {u"42949672950", false, 0, 4294967286u},
      {u"0x100000000", false, 0, 0},
      {u"", false, 0, 0},
      {u"0x", false, 0, 0},
      {u"abc", false, 0, 0},
      {u"-5", false, 0, 0},
      {u"+5", false, 0, 0},
      {u" 5", false, 0, 0},
      {u"5 ", false, 0, 5},
      {u"1e3", false, 0, 1},
      {u"12abc", false, 0, 12},
      {u"0x1G", false, 0, 1},
      {u"0x-1", false, 0, 0},
      {u"-size", false, 0, 0},
      // Digits of other scripts are no digits.
      {u"\uff15", false, 0, 0},
      {u"1\u0660", false, 0, 1},
  };
  for (const Case& c : cases) {
    std::uint32_t value = 12345;
    EXPECT_EQ(parse_number_exact(c.text, value), c.taken)
        << testing::PrintToString(std::u16string(c.text));
    if (c.taken) {
      EXPECT_EQ(value, c.value);
    }
    // Checked for refused texts too: 42949672950 is 10 short of 10 * 2^32, so it wraps to
    // 4294967286.
    EXPECT_EQ(parse_number(c.text), c.lenient);
  }
}

}  // namespace
