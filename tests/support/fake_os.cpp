// The test double's state, process, environment and standard-handle functions.
#include "fake_os.h"

#include "fake_internal.h"

namespace fake {

// The one record is built on first use, and every function here reaches it by reference.
State& state() {
  static State s;
  return s;
}

// Assigns into the same object, so a reference from state() stays valid, but iterators and
// references into its containers do not.
void reset() { state() = State{}; }

}  // namespace fake

namespace os {

const char16_t* command_line() {
  const auto& line = fake::state().command_line;
  return line ? line->c_str() : nullptr;
}

void exit_process(std::uint32_t code) {
  fake::state().exits.push_back(code);
  // The code is recorded before the throw, which keeps control from returning to the caller.
  throw fake::ExitCalled{code};
}

std::string module_path_ansi() { return fake::state().module_path.substr(0, 259); }

std::u16string module_path() {
  const auto& s = fake::state();
  if (s.module_path_wide) return *s.module_path_wide;
  std::u16string wide;
  // Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (const char c : s.module_path) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return wide;
}

std::uint32_t environment_value(const char16_t* name, char16_t* buffer, std::uint32_t size) {
  auto& s = fake::state();
  s.environment_reads.emplace_back(name);
  const auto found = s.environment.find(name);
  if (found == s.environment.end()) return 0;
  const std::u16string& value = found->second;
  // The terminator needs room too: a three-unit value with size 3 returns 4 and leaves the buffer
  // untouched.
  if (value.size() >= size) return static_cast<std::uint32_t>(value.size() + 1);
  value.copy(buffer, value.size());
  buffer[value.size()] = u'\0';
  return static_cast<std::uint32_t>(value.size());
}

Handle std_input() { return fake::STDIN_HANDLE; }
Handle std_output() { return fake::STDOUT_HANDLE; }
Handle std_error() { return fake::STDERR_HANDLE; }

}  // namespace os
