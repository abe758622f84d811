// The golden files under tests/golden: exact bytes that qz writes, shared
// with the end-to-end tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace golden {

// The whole file, or an empty text when it cannot be read (which no golden
// is, so a comparison with it fails).
inline std::string read(const char* name) {
  std::ifstream file(std::string(QZ_GOLDEN_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace golden
