#include "wire/sort_v1.h"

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
struct Style {
  std::u16string extra;       // units that may stand alone as a part of a text
  bool odd_offsets = false;   // a third of the texts begin at an odd offset
  std::u16string path_start;  // every path begins so
  bool only_extra = false;    // the texts are made of the extra units alone
  bool all_odd = false;       // every text begins at an odd offset
};

std::u16string some_text(std::mt19937& random, const Style& style) {
  static const char16_t* const parts[] = {u"C:",     u"c:", u"\\Users", u"\\users", u"\\a",
                                          u"\\A",    u"b",  u"B",       u"_",       u"\u00e9",
                                          u"\u00c9", u"Z",  u"[",       u""};
  const std::size_t first = style.only_extra ? 14 : 0;
  const std::size_t choices = 14 + style.extra.size() - first;
  std::u16string text;
  const int count = static_cast<int>(random() % 6);
  for (int i = 0; i < count; ++i) {
    const std::size_t part = first + random() % choices;
    if (part < 14) {
      text += parts[part];
    } else {
      text += style.extra[part - 14];
    }
  }
  return text;
}

// A version-1 list's header and `items` empty records: where they begin.
std::size_t begin_list(Bytes& bytes, std::uint32_t items) {
  bytes.u32(0).u32(0).u32(items).u32(0).u32(0).u32(items).u32(0);
  const std::size_t records = bytes.size();
  for (std::uint32_t i = 0; i < 3 * items; ++i) bytes.u32(0);
  return records;
}

struct List {
  Bytes bytes;
  std::uint32_t items = 0;
};

List random_list(std::mt19937& random, std::uint32_t items, const Style& style = {}) {
  List list;
  list.items = items;
  Bytes& bytes = list.bytes;
  const std::size_t records = begin_list(bytes, items);
  if (style.all_odd) bytes.u8(0x5A);
  const auto place = [&](std::u16string_view text) {
    if (style.odd_offsets && random() % 3 == 0) bytes.u8(0x5A);
    const std::size_t at = bytes.size();
    bytes.text_v1(text);
    return random() % 20 == 0 ? 0xFFFFFFF0u : static_cast<std::uint32_t>(at);
  };
  for (std::uint32_t i = 0; i < items; ++i) {
    bytes.patch_u32(records + 12 * i + 4, place(some_text(random, style)));
    bytes.patch_u32(records + 12 * i + 8, place(style.path_start + some_text(random, style)));
  }
  return list;
}

std::vector<std::uint32_t> compared_order(const ResultListV1& list) {
  std::vector<std::uint32_t> order(list.items_in_bounds);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return compare_v1_items(item_v1(list, a), item_v1(list, b), list) < 0;
  });
  return order;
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
    ASSERT_EQ(order_by_path(list), compared_order(list))
        << "round " << round << " length " << length;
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
    EXPECT_EQ(order_by_path(list, c.helpers), compared_order(list)) << c.items << " items";
    EXPECT_EQ(fake::state().threads_started,
              static_cast<std::uint32_t>(c.helpers) - c.failing_starts);
  }
}

// A round reads as many units as fit at the width the widest unit of the
// texts needs; texts at odd offsets, and lists whose records all begin
// alike for many rounds, are read the same way.
TEST(SortV1, EveryUnitWidthAndTextPlace) {
  struct Case {
    const char* what;
    Style style;
    int helpers;
  };
  const Case cases[] = {
      {"narrow units", {}, 0},
      {"narrow units, helpers", {}, 2},
      {"twelve bits", {u"\u0416\u0436\u0fff", false, u""}, 0},
      {"sixteen bits", {u"\u4e00\uffff\u1000", false, u""}, 2},
      {"odd offsets", {u"", true, u""}, 0},
      {"odd offsets, wide units", {u"\u0416\uffff", true, u""}, 2},
      {"odd offsets, low bytes 0", {u"\u4e00\u3000\u5000\u0100", false, u"", true, true}, 0},
      {"one shared folder", {u"", false, u"C:\\Users\\Someone\\Documents\\"}, 0},
      {"one shared folder, helpers", {u"\u0436", false, u"c:\\USERS\\someone\\"}, 3},
  };
  std::mt19937 random(23);
  for (const Case& c : cases) {
    const List sent = random_list(random, 6000, c.style);
    const auto block = exact_prefix(sent.bytes.bytes, sent.bytes.size());
    const ResultListV1 list = open_result_list_v1(block.data(), sent.bytes.size());
    EXPECT_EQ(order_by_path(list, c.helpers), compared_order(list)) << c.what;
  }
}

// A list below 0x100 codes its units in five, six or eight bits by how
// many distinct folded units it holds: each side of each step, with
// letters in either case counted once.
TEST(SortV1, AlphabetSizesAroundEachCodeWidth) {
  std::u16string candidates;  // 198 units below 0x100 that fold to themselves
  for (char16_t unit = 0x20; unit < 0x100; ++unit) {
    if (unit < u'A' || unit > u'Z') candidates += unit;
  }
  std::mt19937 random(31);
  for (const std::size_t size : {1u, 2u, 31u, 32u, 63u, 64u, 198u}) {
    std::u16string alphabet = candidates;
    std::shuffle(alphabet.begin(), alphabet.end(), random);
    alphabet.resize(size);
    const auto some_case = [&random](char16_t unit) {
      return unit >= u'a' && unit <= u'z' && random() % 2 == 0 ? char16_t(unit - 32) : unit;
    };
    // Half the units of the words are among the four highest, whose codes
    // fill their bits.
    std::sort(alphabet.begin(), alphabet.end());
    std::vector<std::u16string> words(12);
    for (std::u16string& word : words) {
      for (std::size_t n = 1 + random() % 4; n > 0; --n) {
        const std::size_t top = random() % std::min<std::size_t>(4, size);
        word += random() % 2 == 0 ? alphabet[size - 1 - top] : alphabet[random() % size];
      }
    }
    const auto some_text = [&] {
      std::u16string text;
      for (std::size_t n = random() % 7; n > 0; --n) text += words[random() % words.size()];
      for (char16_t& unit : text) unit = some_case(unit);
      return text;
    };
    Bytes bytes;
    constexpr std::uint32_t items = 3000;
    const std::size_t records = begin_list(bytes, items);
    for (std::uint32_t i = 0; i < items; ++i) {
      bytes.patch_u32(records + 12 * i + 4, bytes.size());
      bytes.text_v1(i == items / 2 ? alphabet : some_text());  // every unit, once at least
      bytes.patch_u32(records + 12 * i + 8, bytes.size());
      bytes.text_v1(some_text());
    }
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
    EXPECT_EQ(order_by_path(list), compared_order(list)) << size << " units";
    EXPECT_EQ(order_by_path(list, 2), compared_order(list)) << size << " units, helpers";
  }
}

// While every string is still the same, the units all of them share are
// skipped: up to a path that ends there, or within the names when every
// path is the same. Letters of the shared part differ in case.
TEST(SortV1, UnitsEveryStringShares) {
  const std::u16string shared =
      u"C:\\Users\\Someone\\Documents\\Projects\\2024\\Reports\\Quarterly\\Drafts\\";
  const std::u16string tails[] = {u"", u"a", u"A\\b", u"b", u"_", u"a\\", u"Z", u"\u00e9"};
  std::mt19937 random(41);
  const auto some_case = [&random](std::u16string text) {
    for (char16_t& unit : text) {
      if (unit >= u'a' && unit <= u'z' && random() % 3 == 0)
        unit = static_cast<char16_t>(unit - 32);
    }
    return text;
  };
  struct Case {
    const char* what;
    bool paths_alike;  // every path is the shared one; the names begin with it
    bool one_leaves;   // one path leaves the shared part early, past its first round
  };
  for (const Case c :
       {Case{"shared path start", false, false}, Case{"shared path and name start", true, false},
        Case{"one path leaves early", false, true}}) {
    Bytes bytes;
    constexpr std::uint32_t items = 3000;
    const std::size_t records = begin_list(bytes, items);
    for (std::uint32_t i = 0; i < items; ++i) {
      const std::u16string tail = tails[random() % 8] + tails[random() % 8];
      std::u16string name = tails[random() % 8] + tails[random() % 8];
      std::u16string path = some_case(shared) + tail;
      if (c.paths_alike) {
        name = some_case(shared) + tail;
        path = some_case(shared);
      }
      // It sorts first; were more skipped than it shares, it would read the
      // next record's name of '~' in its place and sort last.
      if (c.one_leaves && i == items / 3) path = shared.substr(0, 12) + u"!";
      if (c.one_leaves && i == items / 3 + 1) name = std::u16string(80, u'~');
      bytes.patch_u32(records + 12 * i + 4, bytes.size());
      bytes.text_v1(name);
      bytes.patch_u32(records + 12 * i + 8, bytes.size());
      bytes.text_v1(path);
    }
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
    EXPECT_EQ(order_by_path(list), compared_order(list)) << c.what;
    EXPECT_EQ(order_by_path(list, 3), compared_order(list)) << c.what << ", helpers";
  }
}

// Names at even offsets in ASCII, paths at odd offsets of units whose low
// byte is 0: read two bytes at a time from an even offset, the paths look
// as narrow as the names.
TEST(SortV1, TextsAtBothParities) {
  const std::u16string paths[] = {u"\u4e00\u3000", u"\u3000\u4e00", u"\u4e00",
                                  u"\u3000\u3000", u"\u0100\u4e00", u"\u4e00\u4e00\u0100"};
  std::mt19937 random(5);
  Bytes bytes;
  constexpr std::uint32_t items = 40;
  const std::size_t records = begin_list(bytes, items);
  for (std::uint32_t i = 0; i < items; ++i) {
    if (bytes.size() % 2 != 0) bytes.u8(0);
    bytes.patch_u32(records + 12 * i + 4, bytes.size());
    bytes.text_v1(random() % 2 == 0 ? u"a" : u"B");
    bytes.u8(0);
    bytes.patch_u32(records + 12 * i + 8, bytes.size());
    bytes.text_v1(paths[random() % 6]);
  }
  const auto block = exact_prefix(bytes.bytes, bytes.size());
  const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
  EXPECT_EQ(order_by_path(list), compared_order(list));
}

// A key keeps a path's length in the bits its units leave: 14 at five bits
// a unit, 10 at six, 8 at eight, 16 at twelve and sixteen. Paths as long as
// that field holds, and longer, have their length counted again for each
// round in the name. Each width's list has paths one unit either side of
// that length, the same path with names that differ late or only in case,
// and one record holding the units that set the width.
TEST(SortV1, PathLengthsAroundWhatAKeyKeeps) {
  struct Case {
    const char* what;
    std::u16string units;  // the name of one record: sets the width
    std::size_t kept;      // the longest length a key keeps, plus one
  };
  std::u16string sixty_four, thirty_two;
  for (char16_t unit = u'!'; sixty_four.size() < 64; ++unit) {
    if (unit < u'A' || unit > u'Z') sixty_four += unit;
  }
  thirty_two = sixty_four.substr(0, 32);
  const Case cases[] = {
      {"five bits", u"pq", 16383},        {"six bits", thirty_two, 1023},
      {"eight bits", sixty_four, 255},    {"twelve bits", u"\u0416", 65535},
      {"sixteen bits", u"\u4e00", 65535},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> paths, names;
    for (const std::size_t length : {c.kept - 1, c.kept, c.kept + 1}) {
      const std::u16string base(length, u'p');
      for (const std::u16string& tail : {std::u16string(), std::u16string(u"q")}) {
        for (const char16_t* name : {u"n2", u"N1", u"n1", u"pppppppppppppppppppq", u"n"}) {
          paths.push_back(base + tail);
          names.push_back(name);
        }
      }
    }
    paths.push_back(u"short");
    names.push_back(c.units);
    std::mt19937 random(static_cast<std::uint32_t>(c.kept));
    std::vector<std::size_t> sent(paths.size());
    std::iota(sent.begin(), sent.end(), std::size_t{0});
    std::shuffle(sent.begin(), sent.end(), random);
    Bytes bytes;
    const auto items = static_cast<std::uint32_t>(sent.size());
    const std::size_t records = begin_list(bytes, items);
    for (std::uint32_t i = 0; i < items; ++i) {
      bytes.patch_u32(records + 12 * i + 4, bytes.size());
      bytes.text_v1(names[sent[i]]);
      bytes.patch_u32(records + 12 * i + 8, bytes.size());
      bytes.text_v1(paths[sent[i]]);
    }
    const auto block = exact_prefix(bytes.bytes, bytes.size());
    const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
    EXPECT_EQ(order_by_path(list), compared_order(list)) << c.what;
    EXPECT_EQ(order_by_path(list, 2), compared_order(list)) << c.what << ", helpers";
  }
}

// The first record's path is the message's last text and runs to its end
// unterminated, cut after a whole unit or inside one; every other path is
// the same, terminated, so the units all strings share are skipped up to
// the end of the message, and a path too long for its key has its length
// counted up to there again. Each block is exactly the message, so the address
// sanitizer sees a read past its end.
TEST(SortV1, TheLastPathRunsUnterminatedToTheEndOfTheMessage) {
  constexpr std::uint32_t items = 40;
  for (const std::size_t length :
       {std::size_t{40}, std::size_t{16400}}) {  // a 5-bit key keeps 16383
    for (const bool half_unit : {false, true}) {
      const std::u16string path(length, u'p');
      Bytes bytes;
      const std::size_t records = begin_list(bytes, items);
      for (std::uint32_t i = 0; i < items; ++i) {
        bytes.patch_u32(records + 12 * i + 4, bytes.size());
        // Names alike for more than a round: the records read them round
        // after round, their paths' lengths counted again each time.
        bytes.text_v1(std::u16string(30, u'n') + static_cast<char16_t>(u'a' + (i * 7) % 26));
      }
      for (std::uint32_t i = 1; i < items; ++i) {
        bytes.patch_u32(records + 12 * i + 8, bytes.size());
        bytes.text_v1(path);
      }
      bytes.patch_u32(records + 8, bytes.size());
      bytes.units(path);
      if (half_unit) bytes.u8('p');
      const auto block = exact_prefix(bytes.bytes, bytes.size());
      const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
      SCOPED_TRACE(testing::Message() << length << " units" << (half_unit ? " and a byte" : ""));
      EXPECT_EQ(order_by_path(list), compared_order(list));
      EXPECT_EQ(order_by_path(list, 2), compared_order(list)) << "helpers";
    }
  }
}

// Every record's path is one text, the message's last, unterminated: the
// strings are all the same up to the message's end. A round that ends
// exactly there, at once or after a skip of the units all of them share
// (one skip takes 4096 at most), leaves the next round to look past it.
// Lengths up to two rounds either side of both, at every unit width the
// names bring, with names alike or not, cut after a whole unit or inside
// one. Each block is exactly the message, so the address sanitizer sees a
// read past its end.
TEST(SortV1, EveryRecordSharesTheUnterminatedLastPath) {
  std::vector<std::size_t> lengths;
  for (std::size_t length = 1; length <= 24; ++length) {
    lengths.push_back(length);
    lengths.push_back(4096 + length);
  }
  const std::u16string names[] = {u"name", u"zyxwvutsrqponmlkjihgfedcba", u"\u4e00\u4e01"};
  for (const std::size_t length : lengths) {
    for (const bool half_unit : {false, true}) {
      for (const std::u16string& alphabet : names) {
        for (const bool names_alike : {false, true}) {
          constexpr std::uint32_t items = 12;
          Bytes bytes;
          const std::size_t records = begin_list(bytes, items);
          for (std::uint32_t i = 0; i < items; ++i) {
            bytes.patch_u32(records + 12 * i + 4, bytes.size());
            bytes.text_v1(names_alike ? alphabet : alphabet.substr(i % alphabet.size(), 1));
          }
          const std::size_t path_at = bytes.size();
          for (std::uint32_t i = 0; i < items; ++i) bytes.patch_u32(records + 12 * i + 8, path_at);
          bytes.units(std::u16string(length, u'p'));
          if (half_unit) bytes.u8('p');
          const auto block = exact_prefix(bytes.bytes, bytes.size());
          const ResultListV1 list = open_result_list_v1(block.data(), bytes.size());
          SCOPED_TRACE(testing::Message()
                       << length << " units" << (half_unit ? " and a byte" : "") << ", names "
                       << fake::utf8(alphabet) << (names_alike ? " alike" : ""));
          EXPECT_EQ(order_by_path(list), compared_order(list));
          EXPECT_EQ(order_by_path(list, 2), compared_order(list)) << "helpers";
        }
      }
    }
  }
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
