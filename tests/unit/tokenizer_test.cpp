/*
 * Checks how a command line is split into tokens, how switches are matched and how lenient numbers
 * are read. Both readers advance the position kept in the same CommandLine and leave their result
 * in its current token, so calls to them can be mixed on one line. The table tests run each line
 * through both readers, one keeping the quotes and one dropping them. The matching tests start
 * with the bare pattern rule and then add the leading dash or slash.
 */
#include "cmdline/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_ops.h"
#include "fake_os.h"

namespace {

using qz::CommandLine;

// Picks the reader that read_all calls until the line is used up.
enum Reader { TOKEN, PARAMETER };

// The line is read from a block of exactly its units and terminator, so
// that the address sanitizer sees a look past its end.
std::vector<std::u16string> read_all(const std::u16string& text, Reader reader) {
  const std::vector<char16_t> block(text.c_str(), text.c_str() + text.size() + 1);
  CommandLine line;
  line.pos = block.data();
  std::vector<std::u16string> tokens;
  // The return value ends the loop, not an empty token: "a " yields "a" and then an empty token,
  // and only the call after that returns false.
  while (reader == TOKEN ? qz::read_token(line) : qz::read_parameter(line)) {
    tokens.push_back(line.current_token);
  }
  return tokens;
}

using Tokens = std::vector<std::u16string>;

struct TokenCase {
  const char16_t* line;
  Tokens with_quotes;     // read_token
  Tokens without_quotes;  // read_parameter
};

TEST(Tokenizer, QuotingRulesOfBothReaders) {
  // Blanks inside quotes do not split. Three quotes in a row stand for one literal quote, of which
  // read_token keeps two units and read_parameter one. A backslash escapes nothing: the quote
  // after it still opens or closes, so a\"b c" is one token, read without quotes as a\b c.
  const TokenCase cases[] = {
      {u"alpha beta", {u"alpha", u"beta"}, {u"alpha", u"beta"}},
      {u" \t\r\nalpha", {u"alpha"}, {u"alpha"}},
      {u"x\"y z\"w", {u"x\"y z\"w"}, {u"xy zw"}},
      {u"\"E:\\My Files\\\" next", {u"\"E:\\My Files\\\"", u"next"}, {u"E:\\My Files\\", u"next"}},
      {u"\"\"\"x\"\"\"", {u"\"\"x\"\""}, {u"\"x\""}},
      {u"\"\"", {u"\"\""}, {u""}},
      // Four quotes: one literal quote, then an opening one that never closes.
      {u"\"\"\"\" a b", {u"\"\"\" a b"}, {u"\" a b"}},
      {u"\"open a  b", {u"\"open a  b"}, {u"open a  b"}},
      {u"a ", {u"a", u""}, {u"a", u""}},
      {u"a   \t ", {u"a", u""}, {u"a", u""}},
      {u"", {}, {}},
      {u"a\\\"b c\"", {u"a\\\"b c\""}, {u"a\\b c"}},
      // A quoted single character: the closing quote is not the start of three.
      {u"\"a\" b", {u"\"a\"", u"b"}, {u"a", u"b"}},
      // Lines that end in one or two quotes: nothing is read past the end.
      {u"a\"", {u"a\""}, {u"a"}},
      {u"\"", {u"\""}, {u""}},
      {u"a\"\"", {u"a\"\""}, {u"a"}},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(read_all(c.line, TOKEN), c.with_quotes) << fake::utf8(c.line);
    EXPECT_EQ(read_all(c.line, PARAMETER), c.without_quotes) << fake::utf8(c.line);
  }
}

TEST(Tokenizer, PositionStopsAtTheBlankThatEndedTheToken) {
  const std::u16string text = u"one  two";
  CommandLine line;
  line.pos = text.c_str();
  ASSERT_TRUE(qz::read_token(line));
  EXPECT_EQ(line.pos, text.c_str() + 3);
  // The other reader goes on from the blank where the first one stopped, and skips both blanks
  // before "two".
  ASSERT_TRUE(qz::read_parameter(line));
  EXPECT_EQ(line.current_token, u"two");
  // No blank follows "two", so the line ends here without an extra empty token, and the failed
  // read also clears the token left from before.
  EXPECT_FALSE(qz::read_token(line));
  EXPECT_TRUE(line.current_token.empty());
}

TEST(Tokenizer, NoCommandLineGivesNoToken) {
  // The position is never set here, and both readers must report the end rather than a token.
  CommandLine line;
  EXPECT_FALSE(qz::read_token(line));
  EXPECT_FALSE(qz::read_parameter(line));
}

TEST(SkipBlanks, StopsAtTheFirstOtherCharacter) {
  const char16_t* text = u" \t\r\n\vx";
  EXPECT_EQ(qz::skip_blanks(text), text + 4);  // a vertical tab is no blank
  const char16_t* blanks = u"  ";
  // With nothing but blanks the skip ends on the terminator, not past it.
  EXPECT_EQ(*qz::skip_blanks(blanks), 0);
}

struct MatchCase {
  const char16_t* text;
  const char16_t* pattern;
  bool matches;
};

TEST(MatchPattern, DashesInThePatternAreOptional) {
  // A dash in the pattern may be missing from the text, but a dash in the text needs one in the
  // pattern: in "no--digit-grouping" the second dash meets the d and fails. Case counts, and both
  // must end together, except that dashes left over in the pattern are passed over, as "" against
  // "-" shows.
  const MatchCase cases[] = {
      {u"nodigitgrouping", u"no-digit-grouping", true},
      {u"no-digitgrouping", u"no-digit-grouping", true},
      {u"no-digit-grouping", u"no-digit-grouping", true},
      {u"no--digit-grouping", u"no-digit-grouping", false},
      {u"No-Digit-Grouping", u"no-digit-grouping", false},
      {u"no-digit-groupings", u"no-digit-grouping", false},
      {u"no-digit-groupin", u"no-digit-grouping", false},
      {u"-set-run-count", u"-set-run-count", true},
      {u"set-run-count", u"-set-run-count", true},
      {u"", u"", true},
      {u"-", u"", false},
      {u"", u"-", true},
      {u"o-n", u"on", false},  // a dash in the text never matches a letter
      {u"on", u"o-n", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(qz::match_pattern(c.text, c.pattern), c.matches)
        << fake::utf8(c.text) << " / " << fake::utf8(c.pattern);
  }
}

TEST(MatchSwitch, NeedsADashOrSlashFirst) {
  // Exactly one leading dash or slash is taken off, and the rest follows the rule for patterns. So
  // "--set-run-count" still has the dash its pattern allows, while a third dash meets the s and
  // fails.
  const MatchCase cases[] = {
      {u"-case", u"case", true},
      {u"/case", u"case", true},
      {u"case", u"case", false},
      {u"--case", u"case", false},
      {u"-CASE", u"case", false},
      {u"-NoDigitGrouping", u"no-digit-grouping", false},
      {u"-nodigitgrouping", u"no-digit-grouping", true},
      {u"/no-digit-grouping", u"no-digit-grouping", true},
      {u"--set-run-count", u"-set-run-count", true},
      {u"/-set-run-count", u"-set-run-count", true},
      {u"/set-run-count", u"-set-run-count", true},
      {u"---set-run-count", u"-set-run-count", false},
      {u"", u"case", false},
      {u"-", u"", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(qz::match_switch(c.text, c.pattern), c.matches)
        << fake::utf8(c.text) << " / " << fake::utf8(c.pattern);
  }
}

TEST(ParseNumber, DecimalAndHexadecimalWrappingModulo2To32) {
  struct Case {
    const char16_t* text;
    std::uint32_t value;
  };
  // Reading stops at the first unit that is no digit and keeps the value so far, 0 if there was
  // none. A leading zero does not mean octal, so "010" is 10, and 4294967297 wraps to 1.
  const Case cases[] = {
      {u"31", 31},
      {u"0x1F", 31},
      {u"0XfF", 255},
      {u"4294967295", 4294967295u},
      {u"4294967296", 0},
      {u"4294967297", 1},
      {u"0xFFFFFFFF", 4294967295u},
      {u"0x100000001", 1},
      {u"12abc", 12},
      {u"010", 10},
      {u"0x", 0},
      {u"0x-1", 0},
      {u"0xg", 0},
      {u"-5", 0},
      {u" 5", 0},
      {u"", 0},
      {u"abc", 0},
      {u"0", 0},
      {u"x10", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qz::parse_number(c.text), c.value) << fake::utf8(c.text);
  }
}

}  // namespace
