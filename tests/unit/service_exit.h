// Runs product code that is expected to end the process, for the service
// tests; the test double's exit throws instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "fake_os.h"

namespace servicetest {

inline std::uint32_t exit_code_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const fake::ExitCalled& exit) {
    return exit.code;
  }
  ADD_FAILURE() << "the process did not end";
  return 0;
}

}  // namespace servicetest
