/*
 * Builds search texts and filter texts in an Options object and compares the results with exact
 * strings, including the cuts at the buffers' limits. SetUp empties the fake system and the
 * buffers; the appending calls then fill the words and the filters separately. finished() closes
 * the words, joins the filters to them and returns the result, so it comes after the last append.
 * Table tests call SetUp again before each case.
 */
#include "model/search_text.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_os.h"
#include "model/options.h"

namespace {

using namespace qz;

class SearchTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    init_search_buffers(options);
  }

  std::u16string finished() {
    terminate_search_text(options);
    wrap_filters(options);
    return std::u16string(final_search_text(options));
  }
  // Reads up to the first zero unit, so it relies on the filter text being terminated after each
  // append.
  std::u16string filters() const { return std::u16string(options.filter_text.data()); }

  Options options;
};

TEST_F(SearchTextTest, ItemsAreSeparatedByOneSpace) {
  EXPECT_TRUE(search_text_empty(options));
  append_search_item(options, u"alpha");
  EXPECT_FALSE(search_text_empty(options));
  append_search_item(options, u"\"two words\"");
  append_search_item(options, u"regex:", u"\"^a.*\"");
  EXPECT_EQ(finished(), u"alpha \"two words\" regex:\"^a.*\"");
}

// The first empty item has nothing before it and leaves the text empty, so "x" gets no leading
// space; the last one adds the space after "x".
TEST_F(SearchTextTest, AnEmptyItemAddsOnlyTheSeparator) {
  append_search_item(options, u"");
  EXPECT_TRUE(search_text_empty(options));
  append_search_item(options, u"x");
  append_search_item(options, u"");
  EXPECT_EQ(finished(), u"x ");
}

// 40000 units, a space and 25534 units of the second word make 65535; the third item finds no
// room. The buffer's 65536th unit is left for the terminator.
TEST_F(SearchTextTest, WordsAreCutAt65535Units) {
  const std::u16string word(40000, u'w');
  append_search_item(options, word);
  append_search_item(options, word);
  append_search_item(options, u"more");
  const std::u16string text = finished();
  ASSERT_EQ(text.size(), 65535u);
  EXPECT_EQ(text.substr(39998, 4), u"ww w");
  EXPECT_EQ(options.search_text.size(), 65536u);
}

// A minus negates just the next character: "/a-hs" excludes h but requires s. A second minus is
// itself the negated character, and a trailing one is dropped. Letters are lowered and repeats
// kept.
TEST_F(SearchTextTest, AttributeLetters) {
  struct Case {
    const char16_t* token;
    const char16_t* items;
  };
  const Case cases[] = {
      {u"/ahs-r", u"attrib:hs !attrib:r"},
      {u"/a-hs", u"attrib:s !attrib:h"},
      {u"/aRH", u"attrib:rh"},
      {u"-a-R-h", u"!attrib:rh"},
      {u"/a-", u""},
      {u"/ah-", u"attrib:h"},
      {u"/apps", u"attrib:pps"},
      {u"/a--x", u"attrib:x !attrib:-"},
      {u"/a9_", u"attrib:9_"},
  };
  for (const Case& c : cases) {
    SetUp();
    append_attribute_letters(options, c.token);
    EXPECT_EQ(finished(), c.items) << fake::utf8(c.token);
  }
}

TEST_F(SearchTextTest, AttributeLettersKeepAt259EachSide) {
  const std::u16string token = u"/a" + std::u16string(300, u'r');
  append_attribute_letters(options, token.c_str());
  EXPECT_EQ(finished(), u"attrib:" + std::u16string(259, u'r'));
}

TEST_F(SearchTextTest, FiltersWrapTheWords) {
  append_filter(options, u"folder:");
  append_filter(options, u"file:");
  append_search_item(options, u"x");
  EXPECT_EQ(filters(), u"folder: file:");
  EXPECT_EQ(finished(), u"<folder: file:><x>");
}

TEST_F(SearchTextTest, AFilterAloneLeavesTheSecondGroupEmpty) {
  append_filter(options, u"folder:");
  EXPECT_EQ(finished(), u"<folder:><>");
}

TEST_F(SearchTextTest, NoFilterLeavesTheWordsAlone) { EXPECT_EQ(finished(), u""); }

// The opening bracket and the filter take 40001 units, "><" two more, so 25532 of the words' units
// fit and the closing bracket is lost.
TEST_F(SearchTextTest, WrappedTextIsCutAt65535Units) {
  append_filter(options, std::u16string(40000, u'f'));
  append_search_item(options, std::u16string(40000, u's'));
  const std::u16string text = finished();
  ASSERT_EQ(text.size(), 65535u);
  EXPECT_EQ(text.substr(0, 2), u"<f");
  EXPECT_EQ(text.substr(40000, 4), u"f><s");
  EXPECT_EQ(text.back(), u's');
}

// 65530 units and the space leave room for four of "folder:".
TEST_F(SearchTextTest, FilterTextIsCutAt65535Units) {
  append_filter(options, std::u16string(65530, u'f'));
  append_filter(options, u"folder:");
  EXPECT_EQ(filters(), std::u16string(65530, u'f') + u" fold");
}

TEST_F(SearchTextTest, PathFilters) {
  struct Case {
    PathFilter kind;
    const char16_t* parameter;
    const char16_t* filter;
  };
  const Case cases[] = {
      {PathFilter::PATH, u"docs", u"\"C:\\work\\docs\\\""},
      {PathFilter::PATH, u"E:\\", u"\"E:\\\""},
      {PathFilter::PATH, u"E:\\a\\", u"\"E:\\a\\\""},
      {PathFilter::PARENT_PATH, u"E:\\a\\b", u"\"E:\\a\\\""},
      {PathFilter::PARENT_PATH, u"E:\\", u"\"E:\\\""},
      {PathFilter::PARENT, u"E:\\a", u"parent:\"E:\\a\\\""},
      {PathFilter::PARENT, u"..", u"parent:\"C:\\\""},
  };
  // The same filters when the system counts more units than it wrote.
  for (const std::size_t overcount : {0u, 3u}) {
    for (const Case& c : cases) {
      SetUp();
      // Set after SetUp, whose reset would clear it.
      fake::state().full_path_overcount = overcount;
      EXPECT_TRUE(append_path_filter(options, c.kind, c.parameter));
      EXPECT_EQ(filters(), c.filter) << fake::utf8(c.parameter) << " +" << overcount;
    }
  }
}

// The path has 303 units before the closing backslash is added.
TEST_F(SearchTextTest, AFullPathLongerThan259UnitsIsUsedWhole) {
  const std::u16string deep = u"E:\\" + std::u16string(300, u'd');
  ASSERT_TRUE(append_path_filter(options, PathFilter::PATH, deep.c_str()));
  EXPECT_EQ(filters(), u"\"" + deep + u"\\\"");
}

TEST_F(SearchTextTest, NoFullPathAddsNothingAndReportsIt) {
  EXPECT_FALSE(append_path_filter(options, PathFilter::PATH, u""));
  fake::state().full_path_fails = true;
  EXPECT_FALSE(append_path_filter(options, PathFilter::PARENT, u"docs"));
  EXPECT_EQ(filters(), u"");
}

}  // namespace
