// Text conversions and number parsing shared by the stand-in's parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);
// UTF-8 where a surrogate's own three-byte form (ED A0..BF xx) stands for
// that unit alone, so that a fixture can hold a name with a lone surrogate.
std::wstring wtf8_to_wide(std::string_view text);

// Unsigned decimal or 0x hexadecimal, the whole text, no overflow.
bool parse_u64(std::wstring_view text, std::uint64_t& value);
bool parse_u32(std::wstring_view text, std::uint32_t& value);
// As parse_u32 after an optional '-'; the value must fit 32 bits signed.
bool parse_i32(std::wstring_view text, std::int32_t& value);

// ASCII and Latin-1 letters folded to lower case, unit by unit.
wchar_t fold_case(wchar_t unit);
// Latin-1 accented letters reduced to their base letter.
wchar_t strip_diacritic(wchar_t unit);
// Case-insensitive comparison by fold_case, unit by unit.
int compare_folded(std::wstring_view a, std::wstring_view b);

// The whole file; false when it cannot be opened.
bool read_file(const std::wstring& file, std::string& bytes);
// The lines of a text, without their LF or CR LF.
std::vector<std::wstring_view> split_lines(std::wstring_view text);

// Writes UTF-8 text to standard error.
void print_error(std::wstring_view text);

}  // namespace sim
