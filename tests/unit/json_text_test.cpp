// Escaping texts for JSON strings, one table through every path that writes
// them: the escape into UTF-16, a row of bytes, and the export writer's
// conversion to UTF-8.
#include "base/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os.h"
#include "sinks/byte_row.h"
#include "sinks/export_writer.h"
#include "writers/export_formats.h"
#include "writers/output.h"

namespace qz {
namespace {

struct EscapeCase {
  std::u16string text;
  const char* json;  // the string as written, quotes included, in UTF-8
};

const EscapeCase escape_cases[] = {
    {u"", "\"\""},
    {u"plain name.txt", "\"plain name.txt\""},
    {u"a\"b", "\"a\\\"b\""},
    {u"C:\\dir\\file", "\"C:\\\\dir\\\\file\""},
    {u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
    {std::u16string(1, u'\0') + u"\x01\x0b\x1f", "\"\\u0000\\u0001\\u000b\\u001f\""},
    {u" ~\x7f/", "\" ~\x7f/\""},
    {u"caf\u00e9 \u65e5", "\"caf\xC3\xA9 \xE6\x97\xA5\""},
    {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
    // Pairs whose low half is the last low surrogate, and that unit alone.
    {u"\U0001F3FF", "\"\xF0\x9F\x8F\xBF\""},
    {u"\U0010FFFF", "\"\xF4\x8F\xBF\xBF\""},
    {u"\xDFFF", "\"\\udfff\""},
    {u"a\xDC80", "\"a\\udc80\""},
    {u"\xD800", "\"\\ud800\""},
    {u"\xD800x\xDBFF", "\"\\ud800x\\udbff\""},
    {u"\xDC00\xD800", "\"\\udc00\\ud800\""},
    {u"\xD83D\xD83D\xDE00", "\"\\ud83d\xF0\x9F\x98\x80\""},
    {u"\xFFFF\uE000", "\"\xEF\xBF\xBF\xEE\x80\x80\""},
};

bool is_ascii(const std::u16string& text) {
  for (char16_t unit : text) {
    if (unit >= 0x80) return false;
  }
  return true;
}

TEST(JsonText, EscapeGivesEachCaseAsUtf16) {
  for (const EscapeCase& c : escape_cases) {
    SCOPED_TRACE(c.json);
    std::vector<char16_t> out(c.text.size() * JSON_ESCAPE_UNITS + 1, u'#');
    const std::size_t length = json_escape(c.text, out.data());
    EXPECT_EQ("\"" + fake::utf8(std::u16string(out.data(), length)) + "\"", c.json);
    EXPECT_EQ(out[length], u'#');
  }
}

TEST(JsonText, ByteRowWritesTheAsciiCasesAndFailsTheOthers) {
  for (const EscapeCase& c : escape_cases) {
    SCOPED_TRACE(c.json);
    std::vector<char> bytes(256);
    ByteRow row({bytes.data(), bytes.data() + bytes.size()});
    row.json(c.text);
    ASSERT_EQ(row.ok(), is_ascii(c.text));
    if (row.ok()) {
      EXPECT_EQ(std::string(bytes.data(), row.size()), c.json);
    }
  }
}

// A row may give up a little before the room is full (it is then written
// the other way), but never writes past it nor gives other bytes.
TEST(JsonText, ByteRowKeepsWithinItsRoom) {
  const std::string json = "\"\\u0001\\\"x\"";
  for (std::size_t room = 0; room <= json.size() + JSON_ESCAPE_UNITS; ++room) {
    std::vector<char> bytes(room + 1, '#');
    ByteRow row({bytes.data(), bytes.data() + room});
    row.json(u"\x01\"x");
    EXPECT_EQ(bytes[room], '#') << room;
    if (room < json.size()) {
      EXPECT_FALSE(row.ok()) << room;
    }
    if (room >= json.size() + JSON_ESCAPE_UNITS) {
      EXPECT_TRUE(row.ok()) << room;
    }
    if (row.ok()) {
      EXPECT_EQ(std::string(bytes.data(), row.size()), json) << room;
    }
  }
}

TEST(JsonText, ExportWriterConvertsEachCaseOnce) {
  for (const EscapeCase& c : escape_cases) {
    SCOPED_TRACE(c.json);
    fake::reset();
    Output out;
    export_open(out.exporter, u"out.json");
    export_start(out.exporter, os::CP_UTF8_CODE);
    write_json_quoted(out, c.text);
    export_close(out.exporter);
    EXPECT_EQ(fake::state().files["out.json"].bytes, c.json);
  }
}

TEST(JsonText, LongTextsAreEscapedWhole) {
  std::u16string text;
  std::string json = "\"";
  for (int i = 0; i < 500; ++i) {
    text += u"\x01\u00e9\xDC80";
    json += "\\u0001\xC3\xA9\\udc80";
  }
  json += "\"";
  fake::reset();
  Output out;
  export_open(out.exporter, u"out.json");
  export_start(out.exporter, os::CP_UTF8_CODE);
  write_json_quoted(out, text);
  export_close(out.exporter);
  EXPECT_EQ(fake::state().files["out.json"].bytes, json);
}

// Every length around the 4- and 16-unit steps, with each unit a JSON
// string escapes, or that is not plain ASCII, at every place.
TEST(JsonText, NarrowsExactlyThePlainJsonTexts) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::u16string text(length, u'a');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(u'#' + i % 57);
    std::vector<char> out(length + 1, '#');
    ASSERT_TRUE(narrow_plain_json(out.data(), text.data(), length)) << length;
    EXPECT_EQ(std::string(out.data(), length), std::string(text.begin(), text.end()));
    for (std::size_t at = 0; at < length; ++at) {
      for (char16_t unit : {u'"', u'\\', u'\0', u'\x1f', u' ', u'\x7f', u'\x80', u'\x5c5c',
                            u'\x2222', u'\xDC80', u'\xFFFF'}) {
        std::u16string other = text;
        other[at] = unit;
        EXPECT_EQ(narrow_plain_json(out.data(), other.data(), length), is_plain_json_ascii(unit))
            << "length " << length << " at " << at << " unit " << static_cast<unsigned>(unit);
      }
    }
  }
}

}  // namespace
}  // namespace qz
