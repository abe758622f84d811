// Everything a run left on the test double's console, for comparing two
// runs: the cells of the whole screen buffer with their attributes, and the
// text and byte writes in the order they were made.
#pragma once

#include <string>

#include "fake_os.h"

namespace consoletest {

inline std::u16string transcript() {
  const fake::State& s = fake::state();
  std::u16string all;
  for (const os::Cell& cell : s.cells) {
    all += cell.ch;
    all += static_cast<char16_t>(cell.attribute);
  }
  all += u"\n-- text writes\n";
  for (const fake::ConsoleWrite& write : s.console_writes) {
    all += write.text;
    all += static_cast<char16_t>(write.attribute);
  }
  all += u"\n-- byte writes\n";
  for (const std::string& bytes : s.console_byte_writes) {
    all.append(bytes.begin(), bytes.end());
    all += u'\n';
  }
  return all;
}

}  // namespace consoletest
