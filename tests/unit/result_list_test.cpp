// The version-2 result list: locating values by the list's own flags, and
// never reading outside the message however the list is broken.
#include "wire/result_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <map>
#include <string>

#include "case_names.h"
#include "field_readers.h"
#include "model/columns.h"
#include "service_list_bytes.h"

namespace qz {
namespace {

using servicetest::Bytes;
using servicetest::data_of;
using servicetest::exact_prefix;

// One value of every column, in the order of their request bits.
struct Value {
  std::uint32_t column;
  std::u16string text;   // for the text columns
  std::uint64_t number;  // for the others
  int width;             // 0 for a text, else 4 or 8
};

const Value kValues[] = {
    {COLUMN_NAME, u"n.txt", 0, 0},
    {COLUMN_PATH, u"C:\\d", 0, 0},
    {COLUMN_FILENAME, u"C:\\d\\n.txt", 0, 0},
    {COLUMN_EXTENSION, u"txt", 0, 0},
    {COLUMN_SIZE, u"", 0x1122334455667788ull, 8},
    {COLUMN_DATE_CREATED, u"", 0x01D0000000000001ull, 8},
    {COLUMN_DATE_MODIFIED, u"", 0x01D0000000000002ull, 8},
    {COLUMN_DATE_ACCESSED, u"", ~0ull, 8},
    {COLUMN_ATTRIBUTES, u"", 0x21, 4},
    {COLUMN_FILE_LIST_FILENAME, u"", 0, 0},
    {COLUMN_RUN_COUNT, u"", 7, 4},
    {COLUMN_DATE_RUN, u"", 0x01D0000000000004ull, 8},
    {COLUMN_DATE_RECENTLY_CHANGED, u"", 0x01D0000000000005ull, 8},
    {COLUMN_HIGHLIGHTED_NAME, u"*n*.txt", 0, 0},
    {COLUMN_HIGHLIGHTED_PATH, u"C:\\*d*", 0, 0},
    {COLUMN_HIGHLIGHTED_FILENAME, u"C:\\*d*\\n.txt", 0, 0},
};
static_assert(std::size(kValues) == COLUMN_COUNT, "a value for every column");

// The request bits of every column: the lowest ones, one a column.
constexpr std::uint32_t EVERY_BIT = COLUMN_COUNT == 32 ? ~0u : (1u << COLUMN_COUNT) - 1;

// Appends the data block for the bits of flags and records where each
// value starts.
void put_block(Bytes& bytes, std::uint32_t flags, std::map<std::uint32_t, std::size_t>* at) {
  for (const Value& value : kValues) {
    if ((flags & column_table[value.column].request_bit) == 0) continue;
    if (at != nullptr) (*at)[value.column] = bytes.size();
    if (value.width == 0) {
      bytes.text_v2(value.text);
    } else if (value.width == 4) {
      bytes.u32(static_cast<std::uint32_t>(value.number));
    } else {
      bytes.u64(value.number);
    }
  }
}

Bytes header(std::uint32_t total, std::uint32_t count, std::uint32_t flags) {
  Bytes bytes;
  bytes.u32(total).u32(count).u32(0xAAAAAAAA).u32(flags).u32(0xBBBBBBBB);
  return bytes;
}

// One item whose block follows its record, after `padding` stray bytes.
Bytes single_item(std::uint32_t flags, std::size_t padding = 0,
                  std::map<std::uint32_t, std::size_t>* at = nullptr) {
  Bytes bytes = header(1, 1, flags);
  bytes.u32(ITEM_FOLDER).u32(0);
  for (std::size_t i = 0; i < padding; ++i) bytes.u8(0xEE);
  bytes.patch_u32(24, bytes.size());
  put_block(bytes, flags, at);
  return bytes;
}

ResultListV2 open(const std::vector<std::byte>& block, BreakFlag breaks = nullptr) {
  return open_result_list_v2(data_of(block), static_cast<std::uint32_t>(block.size()), breaks);
}

// Reads a column with the reader of its kind; the text or number read.
struct Read {
  bool carried = false;
  std::u16string text;
  std::uint64_t number = 0;
};

Read read_value(const ResultListV2& list, std::uint32_t index, const Value& value) {
  Read read;
  if (value.width == 0) {
    std::u16string_view text;
    std::u16string scratch;
    read.carried = read_text(list, index, value.column, text, scratch);
    read.text = std::u16string(text);
  } else if (value.width == 4) {
    std::uint32_t number = 0;
    read.carried = read_u32(list, index, value.column, number);
    read.number = number;
  } else {
    read.carried = read_u64(list, index, value.column, read.number);
  }
  return read;
}

struct LocateCase {
  const char* what;
  std::uint32_t flags;
  std::u16string name;
  std::uint32_t column;
  int expected;  // bytes after the block start, -1 for none
};

class LocateField : public testing::TestWithParam<LocateCase> {};

TEST_P(LocateField, FindsTheValueByTheListsOwnFlags) {
  const LocateCase& c = GetParam();
  Bytes bytes = header(1, 1, c.flags);
  bytes.u32(0).u32(28);
  if ((c.flags & 0x1) != 0) bytes.text_v2(c.name);
  if ((c.flags & 0x10) != 0) bytes.u64(1234);
  if ((c.flags & 0x8000) != 0) bytes.text_v2(u"*hl*");
  const auto block = exact_prefix(bytes.bytes, bytes.size());
  const ResultListV2 list = open(block);
  const std::byte* place = locate_field(list, 0, c.column);
  if (c.expected < 0) {
    EXPECT_EQ(place, nullptr);
  } else {
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place - (block.data() + 28), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocateField,
    testing::Values(LocateCase{"size after a name of three", 0x11, u"abc", COLUMN_SIZE, 12},
                    LocateCase{"name first", 0x11, u"abc", COLUMN_NAME, 0},
                    LocateCase{"path not carried", 0x11, u"abc", COLUMN_PATH, -1},
                    LocateCase{"empty name takes six bytes", 0x11, u"", COLUMN_SIZE, 6},
                    LocateCase{"highlighted filename alone", 0x8000, u"", 3, 0},
                    LocateCase{"highlighted filename after all", 0x8011, u"ab", 3, 18},
                    LocateCase{"asked for but not sent", 0x10, u"", COLUMN_NAME, -1},
                    LocateCase{"the first id past the columns", 0x8011, u"ab", COLUMN_COUNT, -1},
                    LocateCase{"column far out", 0x8011, u"ab", 0xFFFFFFFF, -1}),
    case_names::ByWhat());

class AllValues : public testing::TestWithParam<std::uint32_t> {};

TEST_P(AllValues, EveryColumnReadsBackAtAnyAlignment) {
  for (std::size_t padding : {0, 1, 3}) {
    SCOPED_TRACE(padding);
    const Bytes bytes = single_item(GetParam(), padding);
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    const ResultListV2 list = open(block);
    EXPECT_EQ(item_flags(list, 0), ITEM_FOLDER);
    for (const Value& value : kValues) {
      SCOPED_TRACE(value.column);
      const Read read = read_value(list, 0, value);
      ASSERT_TRUE(read.carried);
      EXPECT_EQ(read.text, value.text);
      EXPECT_EQ(read.number, value.number);
    }
  }
}

// Bits above the columns' ones describe nothing that is read.
INSTANTIATE_TEST_SUITE_P(Flags, AllValues, testing::Values(EVERY_BIT, 0xFFFFFFFFu),
                         [](const auto& info) {
                           return info.param == EVERY_BIT ? "the_columns_bits" : "all_32_bits";
                         });

TEST(ResultList, ReadersRefuseAColumnOfAnotherKind) {
  const Bytes bytes = single_item(EVERY_BIT);
  const auto block = exact_prefix(bytes.bytes, bytes.size());
  const ResultListV2 list = open(block);
  std::u16string_view text;
  std::u16string scratch;
  std::uint64_t wide = 0;
  std::uint32_t narrow = 0;
  EXPECT_FALSE(read_text(list, 0, COLUMN_SIZE, text, scratch));
  EXPECT_FALSE(read_u64(list, 0, COLUMN_NAME, wide));
  EXPECT_FALSE(read_u64(list, 0, COLUMN_ATTRIBUTES, wide));
  EXPECT_FALSE(read_u32(list, 0, COLUMN_SIZE, narrow));
}

TEST(ResultList, AlignedTextIsReadInPlace) {
  const Bytes bytes = single_item(0x1);
  const auto block = exact_prefix(bytes.bytes, bytes.size());
  std::u16string_view text;
  std::u16string scratch;
  ASSERT_TRUE(read_text(open(block), 0, COLUMN_NAME, text, scratch));
  EXPECT_EQ(reinterpret_cast<const std::byte*>(text.data()), block.data() + 28 + 4);
}

// A long text with its first terminator at every place, or with none before
// the end of the message, which then ends it.
TEST(ResultList, LongTextEndsAtItsFirstTerminator) {
  const std::u16string units = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t zero = 0; zero <= units.size(); ++zero) {
    SCOPED_TRACE(zero);
    std::u16string sent = units;
    if (zero < sent.size()) sent[zero] = 0;
    Bytes bytes = header(1, 1, 0x1);
    bytes.u32(0).u32(28).u32(static_cast<std::uint32_t>(sent.size())).units(sent);
    // No terminator after the units: the message ends there.
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    std::u16string_view text;
    std::u16string scratch;
    ASSERT_TRUE(read_text(open(block), 0, COLUMN_NAME, text, scratch));
    EXPECT_EQ(text, std::u16string_view(units).substr(0, zero));
  }
}

TEST(ResultList, EmptyListLocatesNothing) {
  Bytes bytes = header(5, 0, EVERY_BIT);
  const auto block = exact_prefix(bytes.bytes, bytes.size());
  const ResultListV2 list = open(block);
  EXPECT_TRUE(list.header_ok);
  EXPECT_EQ(list.total_results, 5u);
  EXPECT_EQ(list.items_in_bounds, 0u);
  EXPECT_EQ(locate_field(list, 0, COLUMN_NAME), nullptr);
}

// Two items cut at every length: an item is there while its record is, a
// value while all its bytes are (a text's terminator may be missing), and
// what is read is always the value as sent. The list is noted as broken
// exactly when its header, a record or a value is not whole.
TEST(ResultList, TruncatedAtEveryLength) {
  Bytes bytes = header(9, 2, EVERY_BIT);
  bytes.u32(0).u32(0).u32(ITEM_FOLDER).u32(0);
  std::map<std::uint32_t, std::size_t> at[2];
  for (std::uint32_t i = 0; i < 2; ++i) {
    bytes.patch_u32(20 + 8 * i + 4, bytes.size());
    put_block(bytes, EVERY_BIT, &at[i]);
  }
  for (std::size_t length = 0; length <= bytes.bytes.size(); ++length) {
    SCOPED_TRACE(length);
    const auto block = exact_prefix(bytes.bytes, length);
    std::atomic<bool> broken{false};
    const ResultListV2 list = open(block, &broken);
    ASSERT_EQ(list.header_ok, length >= 20);
    const std::uint32_t records = length >= 20 ? static_cast<std::uint32_t>((length - 20) / 8) : 0;
    ASSERT_EQ(list.items_in_bounds, std::min(records, 2u));
    bool whole = list.items_in_bounds == 2;
    for (std::uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(item_flags(list, i), i < list.items_in_bounds ? i : 0u);
      // One pass over the item finds every value exactly where a search
      // for each one does.
      ItemValues values;
      locate_values(list, i, values);
      EXPECT_EQ(values.flags, item_flags(list, i));
      for (std::uint32_t column = 0; column < COLUMN_COUNT; ++column) {
        ASSERT_EQ(values.at(column), locate_field(list, i, column))
            << "item " << i << " column " << column;
      }
      for (const Value& value : kValues) {
        const std::size_t need = value.width == 0 ? 4 + 2 * value.text.size() : value.width;
        const bool expected = i < list.items_in_bounds && at[i][value.column] + need <= length;
        whole &= expected || i >= list.items_in_bounds;
        const Read read = read_value(list, i, value);
        ASSERT_EQ(read.carried, expected) << "item " << i << " column " << value.column;
        if (!expected) continue;
        EXPECT_EQ(read.text, value.text);
        EXPECT_EQ(read.number, value.number);
      }
    }
    EXPECT_EQ(broken.load(), !whole);
  }
}

TEST(ResultList, ItemCountIsCutToTheRecordsThatFit) {
  Bytes bytes = header(1, 0xFFFFFFFF, 0x10);
  bytes.u32(0).u32(28).u64(42);
  const auto block = exact_prefix(bytes.bytes, bytes.size());
  const ResultListV2 list = open(block);
  EXPECT_EQ(list.item_count, 0xFFFFFFFFu);
  // The size's own bytes read as a record too: they lie within the message.
  EXPECT_EQ(list.items_in_bounds, 2u);
  std::uint64_t size = 0;
  EXPECT_TRUE(read_u64(list, 0, COLUMN_SIZE, size));
  EXPECT_EQ(size, 42u);
  EXPECT_EQ(locate_field(list, 2, COLUMN_SIZE), nullptr);
}

// From the first byte after the message on, whatever the message's size.
TEST(ResultList, DataOutsideTheMessageIsNotCarried) {
  const auto end = static_cast<std::uint32_t>(single_item(EVERY_BIT).size());
  for (std::uint32_t offset : {end, 2 * end, 0x7FFFFFFFu, 0xFFFFFFFCu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(offset);
    Bytes bytes = single_item(EVERY_BIT);
    bytes.patch_u32(24, offset);
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    const ResultListV2 list = open(block);
    ItemValues values;
    locate_values(list, 0, values);
    for (std::uint32_t column = 0; column < COLUMN_COUNT; ++column) {
      EXPECT_EQ(locate_field(list, 0, column), nullptr) << column;
      EXPECT_EQ(values.at(column), nullptr) << column;
    }
  }
}

TEST(ResultList, TextLengthRunningPastTheEndHidesItAndAllAfterIt) {
  // Eight units would still lie within; nine pass the end.
  for (std::uint32_t length : {9u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(length);
    Bytes bytes = header(1, 1, 0x11);
    bytes.u32(0).u32(28).u32(length).units(u"abc").u16(0).u64(5);
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    const ResultListV2 list = open(block);
    EXPECT_EQ(locate_field(list, 0, COLUMN_NAME), nullptr);
    EXPECT_EQ(locate_field(list, 0, COLUMN_SIZE), nullptr);
    ItemValues values;
    locate_values(list, 0, values);
    EXPECT_EQ(values.at(COLUMN_NAME), nullptr);
    EXPECT_EQ(values.at(COLUMN_SIZE), nullptr);
  }
}

TEST(ResultList, TextEndsAtItsTerminatorOrAtTheEndOfTheMessage) {
  struct Case {
    const char* what;
    Bytes tail;
    std::u16string expected;
  } cases[] = {
      {"no terminator", Bytes().u32(3).units(u"abc"), u"abc"},
      {"terminator before the count says", Bytes().u32(3).units(u"a").u16(0).units(u"c").u16(0),
       u"a"},
      {"count short of the terminator", Bytes().u32(1).units(u"abc").u16(0), u"abc"},
      {"half a unit at the end", Bytes().u32(2).units(u"ab").u8('x'), u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = header(1, 1, 0x1);
    bytes.u32(0).u32(28);
    bytes.bytes.insert(bytes.bytes.end(), c.tail.bytes.begin(), c.tail.bytes.end());
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    std::u16string_view text;
    std::u16string scratch;
    ASSERT_TRUE(read_text(open(block), 0, COLUMN_NAME, text, scratch));
    EXPECT_EQ(std::u16string(text), c.expected);
  }
}

}  // namespace
}  // namespace qz
