// The version-1 path comparison where its texts meet the end of the
// message: a text cut by the end compares as if it ended there, whichever
// way the comparison reads its units.
#include <gtest/gtest.h>

#include <string>

#include "service_list_bytes.h"
#include "wire/result_list_v1.h"

namespace qz {
namespace {

using servicetest::Bytes;
using servicetest::exact_prefix;

char16_t fold(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + 32 : unit; }

// The units of a text that lie wholly inside `size` bytes.
std::u16string cut(const std::u16string& text, std::size_t offset, std::size_t size) {
  const std::size_t inside = size > offset ? (size - offset) / 2 : 0;
  return text.substr(0, inside);
}

int folded_sign(const std::u16string& a, const std::u16string& b) {
  for (std::size_t i = 0;; ++i) {
    const int ua = i < a.size() ? fold(a[i]) : 0;
    const int ub = i < b.size() ? fold(b[i]) : 0;
    if (ua != ub) return ua < ub ? -1 : 1;
    if (ua == 0) return 0;
  }
}

struct Layout {
  Bytes bytes;
  std::size_t path_a = 0, path_b = 0;
};

// Two items with the same name; their paths are the last texts, after
// `pad` bytes, so that shortening the message cuts path b, then path a.
Layout two_items(const std::u16string& a, const std::u16string& b, std::size_t pad) {
  Layout layout;
  Bytes& bytes = layout.bytes;
  bytes.u32(0).u32(0).u32(2).u32(0).u32(0).u32(2).u32(0);
  const std::size_t name = 28 + 2 * 12;
  const std::size_t path_a = name + 4 + pad;
  const std::size_t path_b = path_a + 2 * (a.size() + 1);
  bytes.u32(0).u32(name).u32(path_a).u32(0).u32(name).u32(path_b);
  bytes.text_v1(u"n");
  for (std::size_t i = 0; i < pad; ++i) bytes.u8(0x55);
  bytes.text_v1(a).text_v1(b);
  layout.path_a = path_a;
  layout.path_b = path_b;
  return layout;
}

TEST(CompareV1ItemsAtTheEnd, ACutTextEndsWhereTheMessageEnds) {
  const struct {
    std::u16string a, b;
  } cases[] = {
      {u"C:\\Data\\x", u"c:\\data\\y"},  // equal but for case up to the last unit
      {u"abc", u"ABD"},
      {u"same", u"SAME"},
      {u"ab", u"abc"},      // a prefix
      {u"Z_", u"z\u00c9"},  // only A-Z fold
  };
  for (const auto& c : cases) {
    for (std::size_t pad : {0, 1}) {  // units at even and at odd offsets
      const Layout layout = two_items(c.a, c.b, pad);
      for (std::size_t size = layout.path_a; size <= layout.bytes.size(); ++size) {
        const auto block = exact_prefix(layout.bytes.bytes, size);
        const ResultListV1 list =
            open_result_list_v1(block.data(), static_cast<std::uint32_t>(size));
        const std::u16string a = cut(c.a, layout.path_a, size);
        const std::u16string b = cut(c.b, layout.path_b, size);
        SCOPED_TRACE(testing::Message()
                     << "case " << &c - cases << " pad " << pad << " size " << size);
        EXPECT_EQ(compare_v1_items(item_v1(list, 0), item_v1(list, 1), list), folded_sign(a, b));
        EXPECT_EQ(compare_v1_items(item_v1(list, 1), item_v1(list, 0), list), folded_sign(b, a));
      }
    }
  }
}

}  // namespace
}  // namespace qz
