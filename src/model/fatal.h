// The numbered fatal errors: each ends the run with its message on
// standard error and its number as the exit code.
#pragma once

namespace qz {

enum FatalError : int {
  ERROR_REGISTER_CLASS = 1,
  ERROR_CREATE_WINDOW = 2,
  ERROR_OUT_OF_MEMORY = 3,
  ERROR_EXPECTED_PARAMETER = 4,
  ERROR_CREATE_OUTPUT_FILE = 5,
  ERROR_UNKNOWN_SWITCH = 6,
  ERROR_SEND_IPC = 7,
  ERROR_WINDOW_NOT_FOUND = 8,
  ERROR_SAVE_SETTINGS = 9,
  ERROR_WRITE_OUTPUT_FILE = 10,
  ERROR_SERVICE_CLOSED = 11,
  ERROR_NO_REPLY = 12,
  // 13 is no error: -has-results found nothing.
  ERROR_REPLY_MALFORMED = 14,
};

// What the run must do around the message, set by the run sequence before
// anything can fail: hand out the output already produced, which comes
// before the message, and add what follows it (the help, for some codes).
// The parts that find an error know nothing of either.
struct FatalHooks {
  void (*before_message)(void* context) = nullptr;
  void (*after_message)(void* context, FatalError code) = nullptr;
  void* context = nullptr;
};
void set_fatal_hooks(const FatalHooks& hooks);

// Makes every failed allocation fatal error 3.
void install_out_of_memory_handler();

// Runs the hooks around the code's message on standard error and ends the
// process with the code.
[[noreturn]] void fatal_exit(FatalError code);
// Whether a fatal error is being reported now: an output that fails while
// the hooks write (the output before the message, the help after it) must
// not replace the error that ends the run.
bool fatal_exit_begun();

}  // namespace qz
