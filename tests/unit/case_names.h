// Names for the cases of parameterised suites, so that a case's ctest entry
// (its suite, its test and this name) is the same from build to build and
// reads as the case does; ctest is told to leave the printed parameter out
// of the entry's name (tests/unit/CMakeLists.txt).
#pragma once

#include <string>
#include <string_view>

namespace case_names {

// A description as a test name: its letters and digits, and one '_' for
// every run of other characters between them.
inline std::string from_text(std::string_view what) {
  std::string name;
  bool gap = false;
  for (char c : what) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!kept) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += c;
  }
  return name;
}

// The name generator of suites whose cases say what they are in `what`.
struct ByWhat {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return from_text(info.param.what);
  }
};

}  // namespace case_names
