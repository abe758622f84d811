// What the stand-in understands of the service's query language.
#pragma once

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"

namespace sim {

inline constexpr std::uint32_t MATCH_CASE = 0x1;
inline constexpr std::uint32_t MATCH_WHOLE_WORD = 0x2;
inline constexpr std::uint32_t MATCH_PATH = 0x4;
inline constexpr std::uint32_t MATCH_DIACRITICS = 0x10;

enum class TermKind { PLAIN, REGEX, ATTRIB, NOT_ATTRIB, FOLDERS, FILES, PARENT, PATH_PREFIX };

struct Term {
  TermKind kind = TermKind::PLAIN;
  std::wstring text;
  std::uint32_t bits = 0;              // attribute terms
  bool unknown_letter = false;         // attrib: with a letter that names no bit
  std::shared_ptr<std::wregex> regex;  // null when the expression is invalid
};

struct Query {
  std::uint32_t search_flags = 0;
  std::vector<Term> terms;
};

Query parse_query(std::wstring_view text, std::uint32_t search_flags);

// Every term matches the entry.
bool matches(const Query& query, const Entry& entry);

// The text with every part matched by a plain term between two '*' and
// each literal '*' doubled; matches are looked for from unit `from` on.
std::wstring highlight(const Query& query, std::wstring_view text, std::size_t from = 0);

}  // namespace sim
