// Building the one search string from words, terms and filters.
#pragma once

#include <string_view>

namespace qz {

struct Options;

// Allocates SearchText and FilterText (65536 units each), both empty.
void init_search_buffers(Options& options);
bool search_text_empty(const Options& options);

// One item of SearchText: a separating space when not empty, then the
// pieces; units past the end are dropped.
void append_search_item(Options& options, std::u16string_view first,
                        std::u16string_view second = {});
// One item of FilterText, with append_bounded at 65536.
void append_filter(Options& options, std::u16string_view item);
// "/a..." tokens: attrib: and !attrib: items.
void append_attribute_letters(Options& options, const char16_t* token);

enum class PathFilter { PATH, PARENT_PATH, PARENT };
// False when the full path cannot be built (the caller ends with error 4).
bool append_path_filter(Options& options, PathFilter kind, const char16_t* parameter);

// After reading: terminate SearchText, then wrap "<filters><words>".
void terminate_search_text(Options& options);
void wrap_filters(Options& options);
// The final text, terminator excluded.
std::u16string_view final_search_text(const Options& options);

}  // namespace qz
