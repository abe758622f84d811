// STUB: replaced by the front-end work.
#include "cmdline/fatal.h"
#include "platform/os.h"
namespace qz {
void set_fatal_context(Options*) {}
void install_out_of_memory_handler() {}
void fatal_exit(int code) { os::exit_process(static_cast<std::uint32_t>(code)); }
void print_help(Options&) {}
}  // namespace qz
