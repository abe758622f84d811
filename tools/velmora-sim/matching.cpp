/*
 * Turns a search string into a flat list of terms and tests database entries against that list.
 * parse_query splits off an optional filter group, add_terms cuts the text into words, and
 * add_term recognises a prefix and prepares what term_matches needs later, such as a compiled
 * expression or an attribute mask. The search flags are stored in the query because matching and
 * highlighting both depend on them. find_plain serves both, so highlights follow the same
 * comparison rules as matches.
 */
#include "matching.h"

#include <algorithm>

#include "text.h"

namespace sim {

namespace {

struct AttributeLetter {
  wchar_t letter;
  std::uint32_t bit;
};
constexpr AttributeLetter kLetters[] = {
    {L'r', 0x1},    {L'h', 0x2},     {L's', 0x4},    {L'd', 0x10},   {L'a', 0x20},
    {L'v', 0x8000}, {L'x', 0x20000}, {L'n', 0x80},   {L't', 0x100},  {L'p', 0x200},
    {L'l', 0x400},  {L'c', 0x800},   {L'o', 0x1000}, {L'i', 0x2000}, {L'e', 0x4000}};

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Word units for the whole-word test: ASCII letters and digits, the units from 0xC0 to 0xFF
// without the multiplication and division signs, and everything from 0x100 up. An underscore is
// not one, so a whole-word search for foo finds it in foo_bar.
bool is_alphanumeric(wchar_t c) {
  if ((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) {
    return true;
  }
  if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;
  return c >= 0x100;
}

bool starts_with_folded(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && compare_folded(text.substr(0, prefix.size()), prefix) == 0;
}

// The units compared by a plain term under the search flags.
std::wstring normalise(std::wstring_view text, std::uint32_t flags) {
  // One unit is replaced by one unit, so the length stays the same and an index into the result
  // also fits the original text. find_plain relies on this for its word boundaries and its marks.
  std::wstring out(text);
  for (wchar_t& c : out) {
    if (!(flags & MATCH_DIACRITICS)) c = strip_diacritic(c);
    if (!(flags & MATCH_CASE)) c = fold_case(c);
  }
  return out;
}

// Marks every occurrence of the term in the text; true when there is one.
bool find_plain(const std::wstring& term, std::wstring_view text, std::uint32_t flags,
                std::vector<bool>* marks) {
  std::wstring pattern = normalise(term, flags);
  std::wstring haystack = normalise(text, flags);
  bool found = false;
  // The search resumes one unit after the start of a hit, not at its end, so overlapping hits are
  // found: aa in aaa hits at 0 and 1 and marks all three units.
  for (std::size_t at = haystack.find(pattern); at != std::wstring::npos;
       at = haystack.find(pattern, at + 1)) {
    std::size_t end = at + pattern.size();
    // The edges of the text count as word boundaries. A search for cat in concat hits at 3 but is
    // rejected, because the n before it is alphanumeric; the loop then looks for a later hit.
    if ((flags & MATCH_WHOLE_WORD) && ((at > 0 && is_alphanumeric(text[at - 1])) ||
                                       (end < text.size() && is_alphanumeric(text[end])))) {
      continue;
    }
    found = true;
    if (!marks) return true;
    for (std::size_t i = at; i < end; ++i) (*marks)[i] = true;
  }
  return found;
}

// Combines the bits of all letters, so rh gives 0x3. The flag unknown is only ever set here, not
// cleared, so the caller must pass it in as false.
std::uint32_t attribute_bits(std::wstring_view letters, bool& unknown) {
  std::uint32_t bits = 0;
  for (wchar_t c : letters) {
    bool known = false;
    for (const AttributeLetter& l : kLetters) {
      if (l.letter == fold_case(c)) {
        bits |= l.bit;
        known = true;
      }
    }
    unknown = unknown || !known;
  }
  return bits;
}

std::wstring strip_trailing_backslashes(std::wstring_view text) {
  while (!text.empty() && text.back() == L'\\') text.remove_suffix(1);
  return std::wstring(text);
}

void add_term(std::wstring text, bool quoted, std::uint32_t flags, std::vector<Term>& terms) {
  struct Prefix {
    std::wstring_view word;
    TermKind kind;
  };
  static constexpr Prefix kPrefixes[] = {
      {L"regex:", TermKind::REGEX},   {L"!attrib:", TermKind::NOT_ATTRIB},
      {L"attrib:", TermKind::ATTRIB}, {L"folder:", TermKind::FOLDERS},
      {L"file:", TermKind::FILES},    {L"parent:", TermKind::PARENT}};
  Term term;
  for (const Prefix& p : kPrefixes) {
    if (!starts_with_folded(text, p.word)) continue;
    term.kind = p.kind;
    text.erase(0, p.word.size());
    break;
  }
  // A quoted word that ends in a backslash asks for everything below that folder. The backslash
  // stays in the text, so "C:\dir\" does not match C:\dir2.
  if (term.kind == TermKind::PLAIN && quoted && text.ends_with(L'\\')) {
    term.kind = TermKind::PATH_PREFIX;
  }
  switch (term.kind) {
    case TermKind::REGEX: {
      auto syntax = std::regex_constants::ECMAScript;
      if (!(flags & MATCH_CASE)) syntax |= std::regex_constants::icase;
      try {
        term.regex = std::make_shared<std::wregex>(text, syntax);
      } catch (const std::regex_error&) {
        // An invalid expression matches nothing.
      }
      break;
    }
    case TermKind::ATTRIB:
    case TermKind::NOT_ATTRIB:
      term.bits = attribute_bits(text, term.unknown_letter);
      break;
    // The rest of the word becomes a term of its own, and both must hold. Prefixes are read again
    // in the nested call, so folder:attrib:h adds an attribute term with bits 0x2 and then the
    // folder test.
    case TermKind::FOLDERS:
    case TermKind::FILES:
      // "folder:abc" is the folders whose name holds abc.
      if (!text.empty()) add_term(text, false, flags, terms);
      break;
    case TermKind::PARENT:
      text = strip_trailing_backslashes(text);
      break;
    default:
      // An empty plain word, as from a bare pair of quotes, adds no term and so restricts nothing.
      if (text.empty()) return;
  }
  term.text = std::move(text);
  terms.push_back(std::move(term));
}

// Cuts the text at blanks outside quotes. Quote marks are dropped even inside a word, so a"b c"d
// is the single word ab cd, and an unclosed quote runs to the end of the text.
void add_terms(std::wstring_view text, std::uint32_t flags, std::vector<Term>& terms) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) break;
    // Tells only whether the word begins with a quote; in_quotes follows the state inside it.
    bool quoted = text[i] == L'"';
    bool in_quotes = false;
    std::wstring unquoted;
    for (; i < text.size() && (in_quotes || !is_blank(text[i])); ++i) {
      if (text[i] == L'"') {
        in_quotes = !in_quotes;
      } else {
        unquoted += text[i];
      }
    }
    add_term(std::move(unquoted), quoted, flags, terms);
  }
}

// The end of the filter group of "<filters><words>", or npos.
std::size_t group_split(std::wstring_view text) {
  if (!text.starts_with(L'<')) return std::wstring_view::npos;
  bool in_quotes = false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == L'"') in_quotes = !in_quotes;
    if (!in_quotes && text[i] == L'>' && text[i + 1] == L'<') return i;
  }
  return std::wstring_view::npos;
}

bool term_matches(const Term& term, const Entry& entry, std::uint32_t flags) {
  std::wstring_view target = (flags & MATCH_PATH) ? entry.full : entry.name;
  switch (term.kind) {
    case TermKind::PLAIN:
      return find_plain(term.text, target, flags, nullptr);
    case TermKind::REGEX:
      return term.regex && std::regex_search(target.begin(), target.end(), *term.regex);
    case TermKind::ATTRIB:
      // All named bits must be set. Without letters the mask is 0 and every entry passes.
      return !term.unknown_letter && (entry.attributes & term.bits) == term.bits;
    case TermKind::NOT_ATTRIB:
      // One named bit is enough to reject the entry, so !attrib:rh also drops an entry that has
      // only 0x1.
      return (entry.attributes & term.bits) == 0;
    case TermKind::FOLDERS:
      return entry.folder;
    case TermKind::FILES:
      return !entry.folder;
    case TermKind::PARENT:
      return compare_folded(strip_trailing_backslashes(entry.path), term.text) == 0;
    case TermKind::PATH_PREFIX:
      return starts_with_folded(entry.full, term.text);
  }
  return false;
}

}  // namespace

Query parse_query(std::wstring_view text, std::uint32_t search_flags) {
  Query query;
  query.search_flags = search_flags;
  std::size_t split = group_split(text);
  if (split == std::wstring_view::npos) {
    add_terms(text, search_flags, query.terms);
    return query;
  }
  std::wstring_view words = text.substr(split + 2);
  if (words.ends_with(L'>')) words.remove_suffix(1);
  add_terms(text.substr(1, split - 1), search_flags, query.terms);
  add_terms(words, search_flags, query.terms);
  return query;
}

bool matches(const Query& query, const Entry& entry) {
  // A query without terms, such as a blank one, accepts every entry.
  for (const Term& term : query.terms) {
    if (!term_matches(term, entry, query.search_flags)) return false;
  }
  return true;
}

std::wstring highlight(const Query& query, std::wstring_view text, std::size_t from) {
  from = std::min(from, text.size());
  std::vector<bool> marks(text.size() - from, false);
  for (const Term& term : query.terms) {
    if (term.kind == TermKind::PLAIN) {
      find_plain(term.text, text.substr(from), query.search_flags, &marks);
    }
  }
  // The marks were counted from `from`; the unmarked units put in front line them up with the
  // whole text.
  marks.insert(marks.begin(), from, false);
  std::wstring out;
  bool on = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A star is written only where the marked state changes, so overlapping or touching matches
    // share one pair: the terms ab and bc turn xabcx into x*abc*x.
    if (marks[i] != on) {
      out += L'*';
      on = marks[i];
    }
    out += text[i];
    if (text[i] == L'*') out += L'*';
  }
  if (on) out += L'*';
  return out;
}

}  // namespace sim
