// Bounded UTF-16 text operations on fixed-size, always terminated buffers,
// and the one reader of numbers in texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qz {

// Units before the terminator.
std::size_t text_length(const char16_t* text);

// Appends text to the terminated text in buffer, never growing past
// capacity - 1 units; what does not fit is dropped. Always terminates.
void append_bounded(char16_t* buffer, std::size_t capacity, std::u16string_view text);

// Copies at most 259 units and a terminator into a 260-unit field.
void copy_limited(char16_t* field, std::u16string_view text);

// Unsigned 32-bit decimal, or hexadecimal after 0x / 0X; wraps modulo 2^32,
// stops at the first other character.
std::uint32_t parse_number(const char16_t* text);

// The command line's reading of a number: the whole text is decimal digits,
// or 0x / 0X and hexadecimal digits, and the value fits in 32 bits. False
// for anything else (empty, a sign, a blank, trailing text, too large).
bool parse_number_exact(const char16_t* text, std::uint32_t& value);

}  // namespace qz
