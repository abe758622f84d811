// The test double's state, process and standard-handle functions.
#include "fake_os.h"

#include "fake_internal.h"

namespace fake {

State& state() {
  static State s;
  return s;
}

// Assigns into the same object, so references from state() stay valid, but those to elements
// inside it do not.
void reset() { state() = State{}; }

}  // namespace fake

namespace os {

const char16_t* command_line() {
  const auto& line = fake::state().command_line;
  return line ? line->c_str() : nullptr;
}

void exit_process(std::uint32_t code) {
  fake::state().exits.push_back(code);
  // Throwing keeps the promise that this call never returns; the code is recorded first.
  throw fake::ExitCalled{code};
}

std::string module_path_ansi() { return fake::state().module_path.substr(0, 259); }

Handle std_input() { return fake::STDIN_HANDLE; }
Handle std_output() { return fake::STDOUT_HANDLE; }
Handle std_error() { return fake::STDERR_HANDLE; }

}  // namespace os
