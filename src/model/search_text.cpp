// Building the one search string from words, terms and filters.
#include "model/search_text.h"

#include <string>

#include "base/text_ops.h"
#include "model/options.h"
#include "platform/os.h"

namespace qz {
namespace {

// The last unit of SearchText is kept for the terminator.
constexpr std::size_t kSearchEnd = SEARCH_TEXT_UNITS - 1;

// Stops at index 65535 and drops the rest, so search_pos never passes the unit that
// terminate_search_text writes.
void put_search_units(Options& options, std::u16string_view text) {
  for (char16_t unit : text) {
    if (options.search_pos >= kSearchEnd) return;
    options.search_text[options.search_pos++] = unit;
  }
}

bool filter_text_empty(const Options& options) { return options.filter_text[0] == 0; }

}  // namespace

// Must run before any other function here, since they index both buffers unchecked. The zero fill
// makes each an empty, terminated string.
void init_search_buffers(Options& options) {
  options.search_text.assign(SEARCH_TEXT_UNITS, 0);
  options.filter_text.assign(SEARCH_TEXT_UNITS, 0);
  options.search_pos = 0;
}

bool search_text_empty(const Options& options) { return options.search_pos == 0; }

// The two pieces are joined with nothing between them: "attrib:" and "rs" make "attrib:rs".
void append_search_item(Options& options, std::u16string_view first, std::u16string_view second) {
  if (!search_text_empty(options)) put_search_units(options, u" ");
  put_search_units(options, first);
  put_search_units(options, second);
}

void append_filter(Options& options, std::u16string_view item) {
  char16_t* filter = options.filter_text.data();
  if (!filter_text_empty(options)) append_bounded(filter, SEARCH_TEXT_UNITS, u" ");
  append_bounded(filter, SEARCH_TEXT_UNITS, item);
}

// A minus excludes only the letter right after it. "/aR-HS" collects "rs" and "h", which adds
// "attrib:rs !attrib:h" to the search text.
void append_attribute_letters(Options& options, const char16_t* token) {
  char16_t included[TEXT_FIELD_UNITS] = {};
  char16_t excluded[TEXT_FIELD_UNITS] = {};
  auto lower = [](char16_t c) -> char16_t {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  };
  // token is "-a..." or "/a...": the letters follow the 'a'.
  for (const char16_t* p = token + 2; *p != 0; ++p) {
    if (*p == u'-') {
      // A trailing minus has no letter to exclude. Stepping over it would land on the terminator,
      // and the loop's own increment would then run past the end.
      if (p[1] == 0) break;
      ++p;
      const char16_t letter = lower(*p);
      append_bounded(excluded, TEXT_FIELD_UNITS, std::u16string_view(&letter, 1));
      continue;
    }
    const char16_t letter = lower(*p);
    append_bounded(included, TEXT_FIELD_UNITS, std::u16string_view(&letter, 1));
  }
  if (included[0] != 0) append_search_item(options, u"attrib:", included);
  if (excluded[0] != 0) append_search_item(options, u"!attrib:", excluded);
}

// With a full path of C:\music, PATH adds "C:\music\" in quotes, and PARENT adds the same with
// parent: before the opening quote.
bool append_path_filter(Options& options, PathFilter kind, const char16_t* parameter) {
  std::u16string path;
  // The whole full path is used, however long; without one there is no
  // well-defined filter to add.
  if (parameter[0] == 0 || !os::full_path(parameter, path)) return false;
  // The system may count more than it wrote; the path is what it wrote.
  path.resize(text_length(path.c_str()));
  if (path.empty()) return false;
  if (kind == PathFilter::PARENT_PATH) os::remove_file_spec(path);
  std::u16string item = kind == PathFilter::PARENT ? u"parent:\"" : u"\"";
  item += path;
  if (!path.empty() && path.back() != u'\\') item += u'\\';
  item += u'"';
  append_filter(options, item);
  return true;
}

// wrap_filters and final_search_text read up to the first zero, so this comes before both.
void terminate_search_text(Options& options) { options.search_text[options.search_pos] = 0; }

// Filters "a b" and words "c" become "<a b><c>"; without filters the words stay unwrapped. The
// result is built in a second buffer because the old search text is still being read.
void wrap_filters(Options& options) {
  if (filter_text_empty(options)) return;
  std::vector<char16_t> wrapped(SEARCH_TEXT_UNITS, 0);
  char16_t* out = wrapped.data();
  append_bounded(out, SEARCH_TEXT_UNITS, u"<");
  append_bounded(out, SEARCH_TEXT_UNITS, options.filter_text.data());
  append_bounded(out, SEARCH_TEXT_UNITS, u"><");
  append_bounded(out, SEARCH_TEXT_UNITS, options.search_text.data());
  append_bounded(out, SEARCH_TEXT_UNITS, u">");
  options.search_text.swap(wrapped);
  // The swap replaced the text, so the position is measured again to match it.
  options.search_pos = text_length(options.search_text.data());
}

// The view points into options.search_text, so it holds only until that buffer is changed or
// freed.
std::u16string_view final_search_text(const Options& options) {
  return std::u16string_view(options.search_text.data());
}

}  // namespace qz
