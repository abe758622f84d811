// Values as the console rows and the CSV export show them: decimal and
// grouped numbers, sizes in their units, dates in four formats, attribute
// letters; each into a 260-unit buffer.
#include "writers/format.h"

#include "base/text_ops.h"
#include "base/wide_division.h"
#include "model/options.h"

namespace qz {

namespace {

// Index of the buffer's last unit, kept for the ending zero: the bounded appenders store a
// character only while the length is below it.
constexpr std::size_t LAST_SLOT = TEXT_FIELD_UNITS - 1;

// "00" to "99", for two digits a division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Puts the digits of value, last first, at digits[count...]; `width` 9 pads
// a nine-digit piece with zeros.
int push_digits(char* digits, int count, std::uint32_t value, int width) {
  // Digits of a lower piece may already be there, so the padding counts from here and not from
  // zero.
  const int start = count;
  // Two digits a division, the units digit first: 1234 gives '4', '3', then leaves 12 for the code
  // after the loop.
  while (value >= 100) {
    const std::uint32_t pair = value % 100;
    value /= 100;
    digits[count++] = kDigitPairs[2 * pair + 1];
    digits[count++] = kDigitPairs[2 * pair];
  }
  if (value >= 10) {
    digits[count++] = kDigitPairs[2 * value + 1];
    digits[count++] = kDigitPairs[2 * value];
  } else {
    // Zero ends up here too, so a value of 0 still gives one digit.
    digits[count++] = static_cast<char>('0' + value);
  }
  while (count - start < width) digits[count++] = '0';
  return count;
}

// Digits of the low 32 bits' worth at a time: a wide value is split into
// nine-digit pieces first.
std::size_t build_digits(char16_t* buffer, std::uint64_t value, bool grouped) {
  // Twenty digits hold the largest 64-bit value: two padded pieces of nine and a top piece of 18.
  char digits[20];
  int count = 0;
  // The padding keeps zeros inside the number: 5000000007 splits into 5 and 7, and the 7 must go
  // in as 000000007 before the 5 follows.
  while (value > 0xFFFFFFFFu) {
    const std::uint64_t rest = divide_by_billion(value);
    count = push_digits(digits, count, static_cast<std::uint32_t>(value - rest * 1000000000u), 9);
    value = rest;
  }
  // The top piece gets no padding, or the number would start with zeros.
  count = push_digits(digits, count, static_cast<std::uint32_t>(value), 0);
  std::size_t length = 0;
  // The first group holds what is left over three, the others three each.
  int group = grouped ? (count % 3 == 0 ? 3 : count % 3) : count;
  // Reads the digits back from the end, which restores their order. 1234567 has a first group of
  // one, giving 1,234,567. Ungrouped, the group is the whole count, so it runs out together with
  // the digits and no comma is written.
  while (count > 0) {
    buffer[length++] = static_cast<char16_t>(digits[--count]);
    if (--group == 0 && count > 0) {
      buffer[length++] = u',';
      group = 3;
    }
  }
  buffer[length] = 0;
  return length;
}

// Takes 0 to 99 and writes no ending zero; the caller must end the text or write on after it.
void two_digits(char16_t* out, int value) {
  out[0] = static_cast<char16_t>(u'0' + value / 10);
  out[1] = static_cast<char16_t>(u'0' + value % 10);
}

// Appends a non-negative number with at least `width` digits.
std::size_t append_padded(char16_t* buffer, std::size_t length, int value, int width) {
  // The fields of a date: two digits.
  if (width == 2 && value >= 0 && value < 100 && length + 2 < LAST_SLOT) {
    two_digits(buffer + length, value);
    buffer[length + 2] = 0;
    return length + 2;
  }
  char16_t digits[12];
  int count = 0;
  // A negative value is written as 0.
  unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < 12);
  // Zeros go in front for the digits still lacking: 987 at width 4 becomes 0987. A value longer
  // than the width keeps all its digits.
  for (int i = count; i < width && length < LAST_SLOT; ++i) buffer[length++] = u'0';
  while (count > 0 && length < LAST_SLOT) buffer[length++] = digits[--count];
  buffer[length] = 0;
  return length;
}

// On a full buffer the character is dropped and the length stays the same, but the text is still
// ended.
std::size_t append_char(char16_t* buffer, std::size_t length, char16_t ch) {
  if (length < LAST_SLOT) buffer[length++] = ch;
  buffer[length] = 0;
  return length;
}

std::size_t empty_text(char16_t* buffer) {
  buffer[0] = 0;
  return 0;
}

// Counts whole units and adds one for a remainder: with shift 10, 1024 bytes give 1 KB, 1025 give
// 2 KB, and 0 stays 0 KB.
std::size_t format_rounded_up(const Options& options, char16_t* buffer, std::uint64_t bytes,
                              int shift, std::u16string_view unit) {
  std::uint64_t units = bytes >> shift;
  if ((bytes & ((std::uint64_t{1} << shift) - 1)) != 0) ++units;
  format_grouped(options, buffer, units);
  return append_text(buffer, unit);
}

// A unit is 2^shift bytes; its name carries the space that parts it from the number.
struct AutoUnit {
  int shift;
  const char16_t* name;
};

// Moves to the next unit at 1000, not 1024, so that up to TB the whole part stays within three
// digits: 1023999 bytes are still KB, while 1024000 become 0.97 MB.
AutoUnit pick_auto_unit(std::uint64_t bytes) {
  static constexpr AutoUnit units[] = {{10, u" KB"}, {20, u" MB"}, {30, u" GB"}, {40, u" TB"}};
  for (const AutoUnit& unit : units) {
    if (bytes < (std::uint64_t{1000} << unit.shift)) return unit;
  }
  return {50, u" PB"};
}

// At most three significant digits, truncated, from hundredths of the unit.
std::size_t format_hundredths(const Options& options, char16_t* buffer, std::uint64_t v) {
  // A thousand units or more: from format_auto_size this happens with PB alone, the last unit,
  // whose count has no upper step and may need grouping.
  if (v >= 100000) return format_grouped(options, buffer, v / 100);
  // From 10 units one decimal is left, from 100 none: 1234 hundredths give 12.3 and 12345 give
  // 123. The digits cut off are not rounded.
  if (v >= 1000) {
    std::size_t length = format_decimal(buffer, v / 100);
    if (v >= 10000) return length;
    length = append_char(buffer, length, u'.');
    return append_char(buffer, length, static_cast<char16_t>(u'0' + (v / 10) % 10));
  }
  if (v == 0) return format_decimal(buffer, 0);
  std::size_t length = format_decimal(buffer, v / 100);
  length = append_char(buffer, length, u'.');
  // The padding keeps the zero after the point: 105 hundredths are 1.05, not 1.5.
  return append_padded(buffer, length, static_cast<int>(v % 100), 2);
}

// Below 1000 the exact count is shown, with two spaces before the B so that this ending is as long
// as " KB".
std::size_t format_auto_size(const Options& options, char16_t* buffer, std::uint64_t bytes) {
  if (bytes < 1000) {
    format_decimal(buffer, bytes);
    return append_text(buffer, u"  B");
  }
  AutoUnit unit = pick_auto_unit(bytes);
  // count * 100 / 2^k split so that no intermediate passes 64 bits.
  std::uint64_t whole = bytes >> unit.shift;
  // The remainder is below 2^50, so a hundred times it still fits. 1536 bytes in KB: whole 1, rest
  // 512, hundredths 100 + 50, shown as 1.50 KB.
  std::uint64_t rest = bytes & ((std::uint64_t{1} << unit.shift) - 1);
  std::uint64_t hundredths = whole * 100 + ((rest * 100) >> unit.shift);
  format_hundredths(options, buffer, hundredths);
  return append_text(buffer, unit.name);
}

// A negative order means not asked yet. The locale's answer is a digit character, turned into its
// number and kept in the memo; when the call fails, 1 is kept, which is day first.
int date_order(DateMemo& memo) {
  if (memo.order < 0) {
    char16_t first = 0;
    memo.order = os::locale_date_order(first) ? first - u'0' : 1;
  }
  return memo.order;
}

// A year of four digits, or any other at its full length.
std::size_t append_year(char16_t* buffer, std::size_t length, int year, int width) {
  // The fast path below writes the year as two halves, 2024 as 20 and 24, which works just for
  // four digits.
  if (year < 1000 || year > 9999) return append_padded(buffer, length, year, width);
  two_digits(buffer + length, year / 100);
  two_digits(buffer + length + 2, year % 100);
  buffer[length + 4] = 0;
  return length + 4;
}

// " hh:mm" or "Thh:mm:ss" after the date; every field of a SystemTime is
// below 100.
std::size_t append_clock(char16_t* buffer, std::size_t length, char16_t lead,
                         const os::SystemTime& t, bool seconds) {
  // The caller leaves room for ten units from here, the ending zero included; nothing below checks
  // the length.
  char16_t* out = buffer + length;
  out[0] = lead;
  two_digits(out + 1, t.hour);
  out[3] = u':';
  two_digits(out + 4, t.minute);
  if (!seconds) {
    out[6] = 0;
    return length + 6;
  }
  out[6] = u':';
  two_digits(out + 7, t.second);
  out[9] = 0;
  return length + 9;
}

// The time must already be in the zone wanted: utc adds the Z and converts nothing. The pieces
// before the clock are left without an ending zero, which append_clock writes.
std::size_t format_iso(char16_t* buffer, const os::SystemTime& t, bool utc) {
  std::size_t length = append_year(buffer, 0, t.year, 4);
  buffer[length] = u'-';
  two_digits(buffer + length + 1, t.month);
  buffer[length + 3] = u'-';
  two_digits(buffer + length + 4, t.day);
  length = append_clock(buffer, length + 6, u'T', t, true);
  return utc ? append_char(buffer, length, u'Z') : length;
}

std::size_t format_auto_date(DateMemo& memo, char16_t* buffer, const os::SystemTime& t) {
  std::size_t length = 0;
  // Both lambdas move the shared length on, so the fields must run in the order they are to be
  // read.
  const auto field = [&](int value, bool year) {
    if (year) {
      length = append_year(buffer, length, value, 2);
    } else {
      two_digits(buffer + length, value);
      length += 2;
    }
  };
  const auto slash = [&] { buffer[length++] = u'/'; };
  // 5 March 2024 is 03/05/2024 for order 0, 2024/03/05 for order 2 and 05/03/2024 for the rest.
  switch (date_order(memo)) {
    case 0:
      field(t.month, false), slash(), field(t.day, false), slash(), field(t.year, true);
      break;
    case 2:
      field(t.year, true), slash(), field(t.month, false), slash(), field(t.day, false);
      break;
    default:
      field(t.day, false), slash(), field(t.month, false), slash(), field(t.year, true);
      break;
  }
  return append_clock(buffer, length, u' ', t, false);
}

}  // namespace

std::size_t format_decimal(char16_t* buffer, std::uint64_t value) {
  return build_digits(buffer, value, false);
}

std::size_t format_grouped(const Options& options, char16_t* buffer, std::uint64_t value) {
  return build_digits(buffer, value, options.digit_grouping != 0);
}

// The buffer must already hold an ended text. The result is the length of the whole text, not of
// the part added, so callers can return it as their own.
std::size_t append_text(char16_t* buffer, std::u16string_view text) {
  append_bounded(buffer, TEXT_FIELD_UNITS, text);
  return text_length(buffer);
}

std::size_t append_decimal(char16_t* buffer, std::uint64_t value) {
  // The number needs a buffer of its own, because format_decimal writes from the start and would
  // overwrite the text already there.
  char16_t digits[TEXT_FIELD_UNITS];
  std::size_t length = format_decimal(digits, value);
  return append_text(buffer, std::u16string_view(digits, length));
}

std::size_t format_size(const Options& options, char16_t* buffer, std::uint64_t bytes) {
  // Must come before the formats, which would show the marker as a huge number.
  if (bytes == NO_VALUE) return empty_text(buffer);
  switch (options.size_format) {
    case SIZE_AUTO:
      return format_auto_size(options, buffer, bytes);
    case SIZE_BYTES:
      break;
    case SIZE_KB:
      return format_rounded_up(options, buffer, bytes, 10, u" KB");
    case SIZE_MB:
      return format_rounded_up(options, buffer, bytes, 20, u" MB");
    case SIZE_GB:
      return format_rounded_up(options, buffer, bytes, 30, u" GB");
  }
  // Bytes, also for a number that names no format.
  return format_grouped(options, buffer, bytes);
}

std::size_t format_date(const Options& options, DateMemo& memo, char16_t* buffer,
                        std::uint64_t filetime) {
  if (filetime == NO_VALUE) return empty_text(buffer);
  os::SystemTime time;
  switch (options.date_format) {
    case DATE_AUTO:
      break;
    case DATE_FILETIME:
      // The raw tick count needs no calendar, so unlike the other formats it cannot fail and come
      // out empty.
      return format_decimal(buffer, filetime);
    case DATE_ISO_UTC:
      if (!calendar_from_filetime(filetime, time)) return empty_text(buffer);
      return format_iso(buffer, time, true);
    case DATE_ISO_LOCAL:
      if (!filetime_to_local_time(memo.zones, filetime, time)) return empty_text(buffer);
      return format_iso(buffer, time, false);
  }
  // The locale's order, also for a number that names no format.
  if (!filetime_to_local_time(memo.zones, filetime, time)) return empty_text(buffer);
  return format_auto_date(memo, buffer, time);
}

bool shows_dates(const Options& options) {
  for (std::int32_t i = 0; i < options.columns.count; ++i) {
    if (is_date_column(options.columns.ids[i])) return true;
  }
  return false;
}

std::size_t format_attributes(char16_t* buffer, std::uint32_t attributes) {
  struct Letter {
    std::uint32_t bit;
    char16_t letter;
  };
  // The order here is the order of the letters in the text, not that of the bits: 0x20080 gives XN
  // although 0x80 is the lower bit. Bits without an entry are left out.
  static constexpr Letter letters[] = {
      {0x1, u'R'},    {0x2, u'H'},     {0x4, u'S'},    {0x10, u'D'},   {0x20, u'A'},
      {0x8000, u'V'}, {0x20000, u'X'}, {0x80, u'N'},   {0x100, u'T'},  {0x200, u'P'},
      {0x400, u'L'},  {0x800, u'C'},   {0x1000, u'O'}, {0x2000, u'I'}, {0x4000, u'E'}};
  std::size_t length = 0;
  for (const Letter& entry : letters) {
    if (attributes & entry.bit) buffer[length++] = entry.letter;
  }
  buffer[length] = 0;
  return length;
}

std::size_t format_json_date(char16_t* buffer, std::uint64_t filetime) {
  os::SystemTime time;
  // The year may be read only once the conversion has succeeded, so the order of these tests
  // matters.
  if (filetime == NO_VALUE || !calendar_from_filetime(filetime, time) || time.year > 9999) {
    return empty_text(buffer);
  }
  // Asked for without the Z although the time is UTC, because the fraction has to come between the
  // seconds and the Z.
  std::size_t length = format_iso(buffer, time, false);
  // A millisecond is 10000 ticks of 100 ns; this is what remains below one, which SystemTime does
  // not hold.
  const auto ticks =
      static_cast<std::uint32_t>(filetime - divide_by_ten_thousand(filetime) * 10000);
  const std::uint32_t fraction = static_cast<std::uint32_t>(time.milliseconds) * 10000 + ticks;
  if (fraction != 0) {
    char digits[8];
    // Seven digits keep the leading zeros: 50 ms and no ticks make 500000, written as .0500000.
    int count = push_digits(digits, 0, fraction, 7);
    buffer[length++] = u'.';
    while (count > 0) buffer[length++] = static_cast<char16_t>(digits[--count]);
  }
  // Overwrites the ending zero left by format_iso when there is no fraction, so a new one must
  // follow.
  buffer[length++] = u'Z';
  buffer[length] = 0;
  return length;
}

namespace {

// As format_date decides: only the automatic dates follow the locale's order.
bool in_locale_order(DateFormat format) {
  switch (format) {
    case DATE_AUTO:
      break;
    case DATE_ISO_LOCAL:
    case DATE_FILETIME:
    case DATE_ISO_UTC:
      return false;
  }
  return true;
}

}  // namespace

// The order itself is dropped here; what counts is that date_order leaves it in the memo, where
// format_date finds it later without asking the locale. The columns are looked through only when
// the format needs the order.
void learn_date_order(const Options& options, DateMemo& memo) {
  if (in_locale_order(options.date_format) && shows_dates(options)) date_order(memo);
}

}  // namespace qz
