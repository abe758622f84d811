// The numbered fatal errors: the message, the exit code, and the hooks the
// run sequence set around them.
#include "model/fatal.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/os.h"

namespace qz {
namespace {

// Ends the process on a failure: fatal_exit writes one fixed text to the standard error handle,
// with an optional callback on either side. The callbacks live in one shared struct, so they must
// be set before the first failure to take part in it. A failed operator new takes the same path
// once its handler is installed.
FatalHooks hooks;
// Atomic, so another thread can read it without a data race while fatal_exit runs.
std::atomic<bool> begun{false};

// Set while fatal_exit runs. The process ends there; only the test
// double's exit unwinds, and the next run starts afresh.
struct Begun {
  Begun() { begun = true; }
  ~Begun() { begun = false; }
};

const char* message_for(FatalError code) {
  switch (code) {
    case ERROR_REGISTER_CLASS:
      return "Error 1: Failed to register window class.\r\n";
    case ERROR_CREATE_WINDOW:
      return "Error 2: Failed to create window.\r\n";
    case ERROR_OUT_OF_MEMORY:
      return "Error 3: Out of memory.\r\n";
    case ERROR_EXPECTED_PARAMETER:
      return "Error 4: Expected switch parameter.\r\n";
    case ERROR_CREATE_OUTPUT_FILE:
      return "Error 5: Failed to create output file.\r\n";
    case ERROR_UNKNOWN_SWITCH:
      return "Error 6: Unknown switch.\r\n";
    case ERROR_SEND_IPC:
      return "Error 7: Unable to send IPC message.\r\n";
    case ERROR_WINDOW_NOT_FOUND:
      return "Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n";
    case ERROR_SAVE_SETTINGS:
      return "Error 9: Failed to save settings.\r\n";
    case ERROR_WRITE_OUTPUT_FILE:
      return "Error 10: Failed to write output file.\r\n";
    case ERROR_SERVICE_CLOSED:
      return "Error 11: Velmora IPC window closed before replying.\r\n";
    case ERROR_NO_REPLY:
      return "Error 12: Velmora IPC reply did not arrive.\r\n";
    case ERROR_REPLY_MALFORMED:
      return "Error 14: Velmora IPC reply was malformed.\r\n";
  }
  // A value without a case, such as 13, lands here: strlen gives 0, and the exit code is still 13.
  return "";
}

// operator new retries whenever its handler returns; fatal_exit never does, so there is no endless
// loop.
void out_of_memory() { fatal_exit(ERROR_OUT_OF_MEMORY); }

}  // namespace

// Only the context pointer is copied, so its target must outlive every possible fatal_exit.
void set_fatal_hooks(const FatalHooks& new_hooks) { hooks = new_hooks; }

void install_out_of_memory_handler() { std::set_new_handler(out_of_memory); }

bool fatal_exit_begun() { return begun; }

void fatal_exit(FatalError code) {
  // Raised before the first hook, so that output failing inside either hook already sees
  // fatal_exit_begun() as true.
  const Begun reporting;
  if (hooks.before_message != nullptr) hooks.before_message(hooks.context);
  const char* message = message_for(code);
  std::uint32_t written = 0;
  os::write_file(os::std_error(), message, static_cast<std::uint32_t>(std::strlen(message)),
                 written);
  if (hooks.after_message != nullptr) hooks.after_message(hooks.context, code);
  os::exit_process(static_cast<std::uint32_t>(code));
}

}  // namespace qz
