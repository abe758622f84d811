// STUB: replaced by the front-end work.
#include "cmdline/tokenizer.h"
namespace qz {
const char16_t* skip_blanks(const char16_t* t) { return t; }
bool read_token(CommandLine&) { return false; }
bool read_parameter(CommandLine&) { return false; }
bool match_pattern(const char16_t*, const char16_t*) { return false; }
bool match_switch(const char16_t*, const char16_t*) { return false; }
std::uint32_t parse_number(const char16_t*) { return 0; }
}  // namespace qz
