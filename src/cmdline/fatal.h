// The numbered fatal errors and the help text.
#pragma once

namespace qz {

struct Options;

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
};

// The record fatal_exit and the out-of-memory handler report through (any
// output still held for standard output goes out before the message).
void set_fatal_context(Options* options);
// Makes every failed allocation fatal error 3.
void install_out_of_memory_handler();

// Writes the code's message to standard error, the help for 4 and 6, and
// ends the process with the code.
[[noreturn]] void fatal_exit(int code);

// The help text, through write_text.
void print_help(Options& options);

}  // namespace qz
