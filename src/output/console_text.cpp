// STUB: replaced by the output work.
#include "output/console_text.h"
namespace qz {
void probe_console(Options&) {}
void write_text(Options&, std::u16string_view) {}
void write_fill(Options&, std::uint32_t, char) {}
void write_highlighted(Options&, std::u16string_view) {}
// Counts UTF-16 units, so a surrogate pair counts as 2. write_column pads highlighted text by this
// number and other text by its size.
std::uint32_t display_length(std::u16string_view t) { return static_cast<std::uint32_t>(t.size()); }
void write_unsigned(Options&, std::uint32_t) {}
void set_attribute(Options&, std::uint32_t) {}
void flush_output(Options&) {}
}  // namespace qz
