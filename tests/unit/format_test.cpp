/*
 * Checks how sizes, numbers, dates and attribute bits become text in a fixed UTF-16 buffer. The
 * fixture's size and date helpers set the format in the shared options, call the formatter, check
 * that the returned length matches the terminated text, and return a copy of it. Zone, locale and
 * conversion failures come from the fake operating system, which is reset before each test. The
 * date helper also passes a memo that keeps the locale's date order between calls, so a test that
 * changes the order needs a new memo.
 */
#include "writers/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "fake_os.h"
#include "model/options.h"

namespace {

constexpr std::uint64_t KB = 1024;
constexpr std::uint64_t MB = KB * 1024;
constexpr std::uint64_t GB = MB * 1024;
constexpr std::uint64_t TB = GB * 1024;
constexpr std::uint64_t PB = TB * 1024;
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

// 2024-01-15 12:45:07.1234567 UTC.
constexpr std::uint64_t JAN_15 = 133497963071234567;
// One second before and at 2024-03-31 01:00 UTC, when the zone below
// moves from UTC+1 to UTC+2.
constexpr std::uint64_t BEFORE_CHANGE = 133563203990000000;
// FILETIME counts steps of 100 ns, so the two values are 10,000,000 apart.
constexpr std::uint64_t AT_CHANGE = 133563204000000000;

class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  // The format is a plain number so that tests can also pass values without a defined meaning,
  // such as 7.
  std::u16string size(std::uint32_t format, std::uint64_t bytes) {
    options.size_format = static_cast<qz::SizeFormat>(format);
    std::size_t length = qz::format_size(options, buffer, bytes);
    EXPECT_EQ(length, std::u16string(buffer).size());
    return buffer;
  }

  std::u16string date(std::uint32_t format, std::uint64_t filetime) {
    options.date_format = static_cast<qz::DateFormat>(format);
    std::size_t length = qz::format_date(options, dates, buffer, filetime);
    EXPECT_EQ(length, std::u16string(buffer).size());
    return buffer;
  }

  qz::Options options;
  qz::DateMemo dates;
  char16_t buffer[qz::TEXT_FIELD_UNITS] = {};
};

struct SizeCase {
  std::uint32_t format;
  std::uint64_t bytes;
  const char16_t* expected;
};

TEST_F(FormatTest, SizesInEveryFormat) {
  // Format 0 keeps three digits and cuts instead of rounding: 10 * KB - 1 is 9.999 KB and gives
  // 9.99. It changes unit at 1000, not 1024, so 1000 * KB is 0.976 MB and gives 0.97. PB is the
  // last unit, so larger values grow there and get grouped. Formats 2 to 4 round up, so one byte
  // over 1 KB gives 2 KB. Format 7 is undefined and gives the same text as format 1.
  const SizeCase cases[] = {
      {0, 0, u"0  B"},
      {0, 999, u"999  B"},
      {0, 1000, u"0.97 KB"},
      {0, KB, u"1.00 KB"},
      {0, KB + KB / 2, u"1.50 KB"},
      {0, 10 * KB - 1, u"9.99 KB"},
      {0, 10 * KB, u"10.0 KB"},
      {0, 100 * KB, u"100 KB"},
      {0, 1000 * KB - 1, u"999 KB"},
      {0, 1000 * KB, u"0.97 MB"},
      {0, 5 * GB + GB / 2, u"5.50 GB"},
      {0, 1000 * GB, u"0.97 TB"},
      {0, 1000 * TB - 1, u"999 TB"},
      {0, 1000 * TB, u"0.97 PB"},
      {0, PB, u"1.00 PB"},
      {0, 1024 * PB, u"1,024 PB"},
      {0, MAX - 1, u"16,383 PB"},
      {1, 0, u"0"},
      {1, 1234567, u"1,234,567"},
      {1, MAX - 1, u"18,446,744,073,709,551,614"},
      {2, 0, u"0 KB"},
      {2, 1, u"1 KB"},
      {2, KB, u"1 KB"},
      {2, KB + 1, u"2 KB"},
      {2, MAX - 1, u"18,014,398,509,481,984 KB"},
      {3, MB, u"1 MB"},
      {3, MB + 1, u"2 MB"},
      {4, 1, u"1 GB"},
      {4, 3 * GB, u"3 GB"},
      {4, 3 * GB + 1, u"4 GB"},
      {7, 1234567, u"1,234,567"},
  };
  // The largest size in KB also guards the rounding: adding 1023 to MAX - 1 before dividing would
  // wrap past 64 bits and give 0 KB instead of 2^54.
  for (const SizeCase& c : cases) {
    EXPECT_EQ(size(c.format, c.bytes), c.expected) << "format " << c.format << ", " << c.bytes;
  }
}

TEST_F(FormatTest, NoValueSizeIsEmptyInEveryFormat) {
  for (std::uint32_t format : {0u, 1u, 2u, 3u, 4u, 7u}) {
    EXPECT_EQ(size(format, qz::NO_VALUE), u"") << format;
  }
}

TEST_F(FormatTest, GroupingOffLeavesDigitsPlain) {
  options.digit_grouping = 0;
  EXPECT_EQ(size(1, 1234567), u"1234567");
  EXPECT_EQ(size(2, 2000 * MB), u"2048000 KB");
  EXPECT_EQ(size(0, 1024 * PB), u"1024 PB");
  // 1000 is the smallest number that grouping would change, so a length of 4 shows that no comma
  // was counted.
  EXPECT_EQ(qz::format_grouped(options, buffer, 1000), 4u);
  EXPECT_EQ(std::u16string(buffer), u"1000");
}

TEST_F(FormatTest, DecimalAndGroupedDigits) {
  // The rows sit where digit code tends to break: both sides of 32 bits, the 64-bit maximum, and a
  // value whose inner groups must keep their zeros (000 and 005). The step from 1000 down to 7
  // reuses the buffer, so the shorter text must be terminated anew.
  const struct {
    std::uint64_t value;
    const char16_t* decimal;
    const char16_t* grouped;
  } cases[] = {
      {0, u"0", u"0"},
      {999, u"999", u"999"},
      {1000, u"1000", u"1,000"},
      {7, u"7", u"7"},
      {10, u"10", u"10"},
      {100, u"100", u"100"},
      {12345, u"12345", u"12,345"},
      {123456, u"123456", u"123,456"},
      {4294967295, u"4294967295", u"4,294,967,295"},
      {4294967296, u"4294967296", u"4,294,967,296"},
      {5000000000, u"5000000000", u"5,000,000,000"},
      {1000000000000000005, u"1000000000000000005", u"1,000,000,000,000,000,005"},
      {MAX, u"18446744073709551615", u"18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qz::format_decimal(buffer, c.value), std::u16string(c.decimal).size());
    EXPECT_EQ(std::u16string(buffer), c.decimal);
    EXPECT_EQ(qz::format_grouped(options, buffer, c.value), std::u16string(c.grouped).size());
    EXPECT_EQ(std::u16string(buffer), c.grouped);
  }
}

TEST_F(FormatTest, AppendsStopAtTheBufferBound) {
  std::u16string start(255, u'x');
  std::copy(start.begin(), start.end(), buffer);
  // The appends get no position and find the end by this zero.
  buffer[start.size()] = 0;
  EXPECT_EQ(qz::append_decimal(buffer, 12), 257u);
  // 255 units and two digits make 257, and only two of the six letters still fit. The text ends at
  // 259 units, with the terminator as the 260th.
  EXPECT_EQ(qz::append_text(buffer, u"abcdef"), 259u);
  EXPECT_EQ(std::u16string(buffer), start + u"12" + u"ab");
}

TEST_F(FormatTest, DatesInUtc) {
  EXPECT_EQ(date(0, JAN_15), u"15/01/2024 12:45");
  EXPECT_EQ(date(1, JAN_15), u"2024-01-15T12:45:07");
  EXPECT_EQ(date(2, JAN_15), u"133497963071234567");
  EXPECT_EQ(date(3, JAN_15), u"2024-01-15T12:45:07Z");
  // An undefined number falls back to format 0, the locale's order.
  EXPECT_EQ(date(5, JAN_15), u"15/01/2024 12:45");
}

TEST_F(FormatTest, NoValueDateIsEmptyInEveryFormat) {
  for (std::uint32_t format : {0u, 1u, 2u, 3u, 5u}) {
    EXPECT_EQ(date(format, qz::NO_VALUE), u"") << format;
  }
}

TEST_F(FormatTest, DaylightRuleOfTheDateItself) {
  // The rule maps a UTC time to its offset in minutes, so the local clock jumps from 01:59:59 to
  // 03:00:00 within one second. Using the current offset of 60 would give 02:00:00 for the second
  // date.
  fake::state().zone_rule = [](std::uint64_t utc) { return utc < AT_CHANGE ? 60 : 120; };
  // The offset in force "now" must not be the one used.
  fake::state().utc_offset_minutes = 60;
  EXPECT_EQ(date(1, BEFORE_CHANGE), u"2024-03-31T01:59:59");
  EXPECT_EQ(date(1, AT_CHANGE), u"2024-03-31T03:00:00");
  EXPECT_EQ(date(0, AT_CHANGE), u"31/03/2024 03:00");
  EXPECT_EQ(date(3, AT_CHANGE), u"2024-03-31T01:00:00Z");
}

TEST_F(FormatTest, FallsBackToTheCurrentOffsetThenToEmpty) {
  // The variable may share the namespace's name, because lookup before :: ignores variables.
  auto& fake = fake::state();
  fake.zone_rule = [](std::uint64_t) { return 120; };
  fake.utc_offset_minutes = -300;
  fake.tz_conversion_fails = true;
  // 12:45 less 300 minutes is 07:45. The zone rule would have given 14:45, so the result shows
  // which offset was used.
  EXPECT_EQ(date(1, JAN_15), u"2024-01-15T07:45:07");
  os::SystemTime local;
  EXPECT_TRUE(qz::filetime_to_local_time(JAN_15, local));
  EXPECT_EQ(local.hour, 7);

  // With both ways to local time gone, the local formats give empty text, while format 3 needs no
  // zone and still works.
  fake.local_filetime_fails = true;
  EXPECT_FALSE(qz::filetime_to_local_time(JAN_15, local));
  EXPECT_EQ(date(0, JAN_15), u"");
  EXPECT_EQ(date(1, JAN_15), u"");
  EXPECT_EQ(date(3, JAN_15), u"2024-01-15T12:45:07Z");
}

// The year is printed in full past 9999, in every date format and order, up
// to the last FILETIME the calendar converts.
TEST_F(FormatTest, DatesAfterTheYear9999) {
  const std::uint64_t year_10000 = 2650467744000000000;     // 10000-01-01T00:00:00Z
  const std::uint64_t last = (std::uint64_t{1} << 63) - 1;  // 30828-09-14T02:48:05.4775807Z
  const struct {
    std::uint32_t format;
    char16_t order;
    std::uint64_t filetime;
    const char16_t* expected;
  } cases[] = {
      // auto, in each of the locale's orders, and an undefined format
      {0, u'0', year_10000, u"01/01/10000 00:00"},
      {0, u'0', last, u"09/14/30828 02:48"},
      {0, u'1', year_10000, u"01/01/10000 00:00"},
      {0, u'1', last, u"14/09/30828 02:48"},
      {0, u'2', year_10000, u"10000/01/01 00:00"},
      {0, u'2', last, u"30828/09/14 02:48"},
      {5, u'1', last, u"14/09/30828 02:48"},
      // ISO-8601 local, FILETIME, ISO-8601 UTC
      {1, u'1', year_10000, u"10000-01-01T00:00:00"},
      {1, u'1', last, u"30828-09-14T02:48:05"},
      {2, u'1', year_10000, u"2650467744000000000"},
      {2, u'1', last, u"9223372036854775807"},
      {3, u'1', year_10000, u"10000-01-01T00:00:00Z"},
      {3, u'1', last, u"30828-09-14T02:48:05Z"},
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::state().locale_date_order = c.order;
    // The memo holds the order found for the previous row, so without a new one the rows after the
    // first would ignore their own order.
    dates = qz::DateMemo{};
    // Filling the buffer removes old zeros, so the terminator has to come from the formatter.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(date(c.format, c.filetime), c.expected)
        << "format " << c.format << " order " << static_cast<char>(c.order) << " at " << c.filetime;
  }
}

TEST_F(FormatTest, FiletimesThatCannotBeConverted) {
  // This is the first value beyond the signed 64-bit range. The calendar refuses it, but format 2
  // prints the bare number and converts nothing.
  const std::uint64_t huge = std::uint64_t{1} << 63;
  EXPECT_EQ(date(3, huge), u"");
  EXPECT_EQ(date(2, huge), u"9223372036854775808");
}

// UTC whatever the zone and the date format; the remainder only when there
// is one; null (nothing) where the calendar ends or cannot convert.
TEST_F(FormatTest, JsonDates) {
  // With the zone two hours ahead, a local time would show up as 14:45:07 for JAN_15.
  fake::state().zone_rule = [](std::uint64_t) { return 120; };
  fake::state().utc_offset_minutes = 120;
  options.date_format = qz::DATE_ISO_LOCAL;
  const std::uint64_t last_9999 = 2650467743999999999;  // 9999-12-31T23:59:59.9999999Z
  // The remainder is written with all seven digits: 4567 steps give .0004567 and 1230000 steps
  // give .1230000. Unlike format_date, this format stops after the year 9999, so one step past
  // last_9999 gives empty text.
  const struct {
    std::uint64_t filetime;
    const char16_t* expected;
  } cases[] = {
      {0, u"1601-01-01T00:00:00Z"},
      {1, u"1601-01-01T00:00:00.0000001Z"},
      {9999999, u"1601-01-01T00:00:00.9999999Z"},
      {10000000, u"1601-01-01T00:00:01Z"},
      {JAN_15, u"2024-01-15T12:45:07.1234567Z"},
      {JAN_15 - 1234567, u"2024-01-15T12:45:07Z"},
      {JAN_15 - 1230000, u"2024-01-15T12:45:07.0004567Z"},
      {JAN_15 - 4567, u"2024-01-15T12:45:07.1230000Z"},
      {AT_CHANGE, u"2024-03-31T01:00:00Z"},
      {last_9999, u"9999-12-31T23:59:59.9999999Z"},
      {last_9999 + 1, u""},
      {(std::uint64_t{1} << 63) - 1, u""},
      {std::uint64_t{1} << 63, u""},
      {qz::NO_VALUE - 1, u""},
      {qz::NO_VALUE, u""},
  };
  for (const auto& c : cases) {
    const std::size_t length = qz::format_json_date(buffer, c.filetime);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.filetime;
    EXPECT_EQ(length, std::u16string(buffer).size()) << c.filetime;
  }
}

TEST_F(FormatTest, LocaleDateOrders) {
  // An unknown order and a failed query both fall back to day first, the same as order 1.
  const struct {
    std::optional<char16_t> order;
    const char16_t* expected;
  } cases[] = {
      {u'0', u"01/15/2024 12:45"}, {u'1', u"15/01/2024 12:45"},         {u'2', u"2024/01/15 12:45"},
      {u'9', u"15/01/2024 12:45"}, {std::nullopt, u"15/01/2024 12:45"},
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::state().locale_date_order = c.order;
    options = qz::Options{};
    dates = qz::DateMemo{};
    EXPECT_EQ(date(0, JAN_15), c.expected);
  }
}

TEST_F(FormatTest, DateOrderIsAskedOncePerRun) {
  fake::state().locale_date_order = u'2';
  date(0, JAN_15);
  date(0, AT_CHANGE);
  // Changing the locale now would turn the text into 01/15/2024 if the order were asked again.
  fake::state().locale_date_order = u'0';
  EXPECT_EQ(date(0, JAN_15), u"2024/01/15 12:45");
  EXPECT_EQ(fake::state().locale_queries, 1u);
}

TEST_F(FormatTest, AttributeLetters) {
  // Letters come in a fixed order that is not the order of the bits: 0x80 is N, yet it follows the
  // X of 0x20000. Bits without a letter, such as 0x8 and 0x40, add nothing, so all 32 bits give
  // only 15 letters.
  const struct {
    std::uint32_t bits;
    const char16_t* expected;
  } cases[] = {
      {0x1 | 0x20 | 0x8000, u"RAV"},
      {0x1 | 0x2 | 0x10 | 0x20, u"RHDA"},
      {0x40, u""},
      {0x8, u""},
      {0, u""},
      {0xFFFFFFFF, u"RHSDAVXNTPLCOIE"},
      {0x20000 | 0x80, u"XN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qz::format_attributes(buffer, c.bits), std::u16string(c.expected).size());
    EXPECT_EQ(std::u16string(buffer), c.expected) << std::hex << c.bits;
  }
}

}  // namespace
