// Runs product code that may end the process: the test double's
// exit_process throws fake::ExitCalled instead, and this catches it.
#pragma once

#include <cstdint>
#include <optional>

#include "fake_os.h"

// The code the process was ended with, or nothing when the action returned.
template <typename Action>
std::optional<std::uint32_t> exit_code_of(Action&& action) {
  try {
    action();
  } catch (const fake::ExitCalled& exit) {
    return exit.code;
  }
  return std::nullopt;
}
