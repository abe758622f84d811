// Splitting the raw command line into tokens, and switch matching.
#include "cmdline/tokenizer.h"

#include <cstddef>

namespace qz {
namespace {

constexpr char16_t kQuote = u'"';

bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// One pass over the token at text: counts its units and, when out is given,
// writes them. Returns the position of the character that ended the token.
const char16_t* scan_token(const char16_t* text, bool keep_quotes, char16_t* out,
                           std::size_t& units) {
  units = 0;
  bool quoted = false;
  const char16_t* p = skip_blanks(text);
  auto put = [&](char16_t c) {
    if (out != nullptr) out[units] = c;
    ++units;
  };
  while (*p != 0) {
    if (!quoted && is_blank(*p)) break;
    if (*p == kQuote) {
      if (p[1] == kQuote && p[2] == kQuote) {
        // Three quotes in a row stand for one literal quote.
        if (keep_quotes) put(kQuote);
        put(kQuote);
        p += 3;
        continue;
      }
      if (keep_quotes) put(kQuote);
      quoted = !quoted;
      ++p;
      continue;
    }
    put(*p++);
  }
  return p;
}

bool read_next(CommandLine& line, bool keep_quotes) {
  line.current_token.clear();
  line.current_token.shrink_to_fit();
  // Only blanks left still give one (empty) token: the test precedes skipping.
  if (line.pos == nullptr || *line.pos == 0) return false;
  std::size_t units = 0;
  scan_token(line.pos, keep_quotes, nullptr, units);
  line.current_token.resize(units);
  line.pos = scan_token(line.pos, keep_quotes, line.current_token.data(), units);
  return true;
}

}  // namespace

const char16_t* skip_blanks(const char16_t* text) {
  while (is_blank(*text)) ++text;
  return text;
}

bool read_token(CommandLine& line) { return read_next(line, true); }

bool read_parameter(CommandLine& line) { return read_next(line, false); }

bool match_pattern(const char16_t* text, const char16_t* pattern) {
  for (; *pattern != 0; ++pattern) {
    if (*pattern == u'-') {
      if (*text == u'-') ++text;
      continue;
    }
    if (*text != *pattern) return false;
    ++text;
  }
  return *text == 0;
}

bool match_switch(const char16_t* token, const char16_t* pattern) {
  if (token[0] != u'-' && token[0] != u'/') return false;
  return match_pattern(token + 1, pattern);
}

}  // namespace qz
