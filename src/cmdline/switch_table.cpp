// STUB: replaced by the front-end work.
#include "cmdline/switch_table.h"
namespace qz {
TokenResult handle_token(Options&, CommandLine&) { return TokenResult::CONTINUE; }
}  // namespace qz
