// STUB: replaced by the seam work.
#include <windows.h>
#include "platform/os.h"
namespace os {
void exit_process(std::uint32_t code) { ExitProcess(code); }
}  // namespace os
