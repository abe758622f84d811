// Splitting the raw command line into tokens, and switch matching.
#pragma once

#include <cstdint>
#include <string>

namespace qz {

// The read position in the raw command line and the last token read. The
// token is valid until the next read.
struct CommandLine {
  const char16_t* pos = nullptr;
  std::u16string current_token;
};

// Blanks are space, tab, CR and LF; returns the first other character.
const char16_t* skip_blanks(const char16_t* text);

// Read the next token, keeping quote characters (read_token) or removing
// them (read_parameter). False when no text is left (pos at the terminator).
bool read_token(CommandLine& line);
bool read_parameter(CommandLine& line);

// Every '-' in the pattern is optional; other characters match exactly.
bool match_pattern(const char16_t* text, const char16_t* pattern);
// The token starts with '-' or '/' and the rest matches the pattern.
bool match_switch(const char16_t* token, const char16_t* pattern);

}  // namespace qz
