// STUB: replaced by the front-end work.
#include "cmdline/text_ops.h"
namespace qz {
std::size_t text_length(const char16_t* t) { std::size_t n = 0; while (t[n]) ++n; return n; }
void append_bounded(char16_t*, std::size_t, std::u16string_view) {}
void copy_limited(char16_t* f, std::u16string_view) { f[0] = 0; }
}  // namespace qz
