// STUB: replaced by the front-end work.
#include "service/search_text.h"
#include "app/options.h"
namespace qz {
// Filling with zeros also terminates the text, so this must run before final_search_text reads the
// buffer.
void init_search_buffers(Options& o) { o.search_text.assign(SEARCH_TEXT_UNITS, 0); o.filter_text.assign(SEARCH_TEXT_UNITS, 0); o.search_pos = 0; }
// Goes by the write position, not the buffer's contents.
bool search_text_empty(const Options& o) { return o.search_pos == 0; }
void append_search_item(Options&, std::u16string_view, std::u16string_view) {}
void append_filter(Options&, std::u16string_view) {}
void append_attribute_letters(Options&, const char16_t*) {}
bool append_path_filter(Options&, PathFilter, const char16_t*) { return true; }
void terminate_search_text(Options&) {}
void wrap_filters(Options&) {}
// The view stops at the first 0 and borrows the buffer, so reassigning search_text invalidates it.
std::u16string_view final_search_text(const Options& o) { return std::u16string_view(o.search_text.data()); }
}  // namespace qz
