#include "service/sort_v1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "fake_os.h"
#include "service_list_bytes.h"

namespace qz {
namespace {

using servicetest::Bytes;
using servicetest::exact_prefix;

// Texts that share long prefixes, differ only in case, end early, or are
// empty; some offsets point outside the message.
std::u16string some_text(std::mt19937& random) {
  static const char16_t* const parts[] = {u"C:",     u"c:", u"\\Users", u"\\users", u"\\a",
                                          u"\\A",    u"b",  u"B",       u"_",       u"\u00e9",
                                          u"\u00c9", u"Z",  u"[",       u""};
  std::u16string text;
  const int count = static_cast<int>(random() % 6);
  for (int i = 0; i < count; ++i) text += parts[random() % 14];
  return text;
}

struct List {
  Bytes bytes;
  std::uint32_t items = 0;
};

List random_list(std::mt19937& random, std::uint32_t items) {
  List list;
  list.items = items;
  Bytes& bytes = list.bytes;
  bytes.u32(0).u32(0).u32(items).u32(0).u32(0).u32(items).u32(0);
  const std::size_t records = bytes.size();
  for (std::uint32_t i = 0; i < 3 * items; ++i) bytes.u32(0);
  for (std::uint32_t i = 0; i < items; ++i) {
    const std::size_t name = bytes.size();
    bytes.text_v1(some_text(random));
    const std::size_t path = bytes.size();
    bytes.text_v1(some_text(random));
    const std::uint32_t outside = 0xFFFFFFF0u;
    bytes.patch_u32(records + 12 * i + 4,
                    random() % 20 == 0 ? outside : static_cast<std::uint32_t>(name));
    bytes.patch_u32(records + 12 * i + 8,
                    random() % 20 == 0 ? outside : static_cast<std::uint32_t>(path));
  }
  return list;
}

// The order is compare_v1_items' order, equal records in received order,
// for whole messages and for messages cut anywhere in their texts.
TEST(SortV1, OrderOfTheComparisonWithReceivedOrderForEqualRecords) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const List sent = random_list(random, 1 + static_cast<std::uint32_t>(random() % 40));
    const std::size_t length =
        round % 3 == 0 ? sent.bytes.size() - random() % (sent.bytes.size() / 2) : sent.bytes.size();
    const auto block = exact_prefix(sent.bytes.bytes, length);
    const ResultListV1 list = open_result_list_v1(block.data(), static_cast<std::uint32_t>(length));
    std::vector<std::uint32_t> expected(list.items_in_bounds);
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
      return compare_v1_items(item_v1(list, a), item_v1(list, b), list) < 0;
    });
    ASSERT_EQ(order_by_path(list), expected) << "round " << round << " length " << length;
  }
}

// Threads beside the calling one split each round's records and groups
// between them; the order must not change, nor when some cannot start.
TEST(SortV1, HelperThreadsKeepTheOrder) {
  std::mt19937 random(11);
  struct Case {
    std::uint32_t items;
    int helpers;
    std::uint32_t failing_starts;
  };
  for (const Case c : {Case{20000, 3, 0}, Case{7000, 1, 0}, Case{9000, 3, 2}, Case{5, 3, 0}}) {
    fake::reset();
    fake::state().thread_starts_failing = c.failing_starts;
    const List sent = random_list(random, c.items);
    const auto block = exact_prefix(sent.bytes.bytes, sent.bytes.size());
    const ResultListV1 list =
        open_result_list_v1(block.data(), static_cast<std::uint32_t>(sent.bytes.size()));
    std::vector<std::uint32_t> expected(list.items_in_bounds);
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
      return compare_v1_items(item_v1(list, a), item_v1(list, b), list) < 0;
    });
    EXPECT_EQ(order_by_path(list, c.helpers), expected) << c.items << " items";
    EXPECT_EQ(fake::state().threads_started,
              static_cast<std::uint32_t>(c.helpers) - c.failing_starts);
  }
}

// Paths of 65535 units and more keep their length in no key: it is
// counted again for each round in the name.
TEST(SortV1, PathsPastSixtyFiveThousandUnits) {
  const std::u16string base(70000, u'p');
  const std::u16string paths[] = {base + u"b", base, base + u"a", base, u"short", base};
  const std::u16string names[] = {u"x", u"n2", u"y", u"N1", u"z", u"n1"};
  Bytes bytes;
  constexpr std::uint32_t items = 6;
  bytes.u32(0).u32(0).u32(items).u32(0).u32(0).u32(items).u32(0);
  const std::size_t records = bytes.size();
  for (std::uint32_t i = 0; i < 3 * items; ++i) bytes.u32(0);
  for (std::uint32_t i = 0; i < items; ++i) {
    bytes.patch_u32(records + 12 * i + 4, bytes.size());
    bytes.text_v1(names[i]);
    bytes.patch_u32(records + 12 * i + 8, bytes.size());
    bytes.text_v1(paths[i]);
  }
  const auto block = exact_prefix(bytes.bytes, bytes.size());
  const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
  // The base path with its names (N1 and n1 equal when folded, so in the
  // order received, then n2), base+"a", base+"b", and "short" after them all.
  const std::vector<std::uint32_t> expected{3, 5, 1, 2, 0, 4};
  EXPECT_EQ(order_by_path(list), expected);
  EXPECT_EQ(order_by_path(list, 2), expected);
}

TEST(SortV1, EmptyAndSingleLists) {
  for (std::uint32_t items : {0u, 1u}) {
    std::mt19937 random(items);
    const List sent = random_list(random, items);
    const auto block = exact_prefix(sent.bytes.bytes, sent.bytes.size());
    const ResultListV1 list =
        open_result_list_v1(block.data(), static_cast<std::uint32_t>(sent.bytes.size()));
    EXPECT_EQ(order_by_path(list).size(), items);
  }
}

}  // namespace
}  // namespace qz
