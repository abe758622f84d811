// STUB: replaced by the output work.
#include "output/format.h"
namespace qz {
std::size_t format_decimal(char16_t* b, std::uint64_t) { b[0] = 0; return 0; }
std::size_t format_grouped(const Options&, char16_t* b, std::uint64_t) { b[0] = 0; return 0; }
std::size_t append_text(char16_t*, std::u16string_view) { return 0; }
std::size_t append_decimal(char16_t*, std::uint64_t) { return 0; }
// Ends the buffer at its first unit and returns length 0. cell_text turns that into an empty view
// and still reports the cell as present, so write_column fills the column's width.
std::size_t format_size(const Options&, char16_t* b, std::uint64_t) { b[0] = 0; return 0; }
bool filetime_to_local_time(std::uint64_t, os::SystemTime&) { return false; }
std::size_t format_date(Options&, char16_t* b, std::uint64_t) { b[0] = 0; return 0; }
std::size_t format_attributes(char16_t* b, std::uint32_t) { b[0] = 0; return 0; }
}  // namespace qz
