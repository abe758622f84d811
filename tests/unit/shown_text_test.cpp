// How a value's units show on a console: the edges of the control ranges,
// and a value without controls shown in place.
#include "sinks/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Edge {
  char16_t unit;
  char16_t shown;
};

// Each edge of C0, DEL and C1 with its neighbours, a few units a console
// obeys, and units around them that are text.
constexpr Edge EDGES[] = {
    {0x0000, u'?'},   {0x0007, u'?'},   {0x0009, u'?'},   {0x000A, u'?'},   {0x000D, u'?'},
    {0x001B, u'?'},   {0x001F, u'?'},   {0x0020, u' '},   {0x007E, u'~'},   {0x007F, u'?'},
    {0x0080, u'?'},   {0x009B, u'?'},   {0x009F, u'?'},   {0x00A0, 0x00A0}, {0x00FF, 0x00FF},
    {0x2028, 0x2028}, {0xD800, 0xD800}, {0xFFFD, 0xFFFD},
};

TEST(ShownText, EachControlUnitAndNothingElseIsAQuestionMark) {
  for (const Edge& edge : EDGES) {
    SCOPED_TRACE(static_cast<int>(edge.unit));
    EXPECT_EQ(qz::shown_unit(edge.unit), edge.shown);
    // The same unit amid text, one for one.
    const std::u16string text = std::u16string(u"a") + edge.unit + u"b";
    std::u16string copy;
    EXPECT_EQ(qz::shown_text(text, copy), std::u16string(u"a") + edge.shown + u"b");
  }
}

TEST(ShownText, AllUnitsOfAValueAreShownWhereverTheFirstControlIs) {
  const std::u16string text = u"\x1b]2;T\x07 ok \r\x9b\x1b";
  std::u16string copy;
  EXPECT_EQ(qz::shown_text(text, copy), u"?]2;T? ok ???");
  EXPECT_EQ(qz::shown_text(u"name.txt\x7f", copy), u"name.txt?");
}

TEST(ShownText, AValueWithoutControlsIsShownInPlace) {
  const std::u16string text(300, u'n');
  std::u16string copy;
  const std::u16string_view shown = qz::shown_text(text, copy);
  EXPECT_EQ(shown.data(), text.data());
  EXPECT_EQ(shown.size(), text.size());
  EXPECT_TRUE(copy.empty());
  EXPECT_TRUE(qz::shown_text(u"", copy).empty());
}

}  // namespace
