// One line per message received, and one per reply the stand-in sends with
// what its send returned, written through at once so that tests can read it
// while the stand-in still runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

class MessageLog {
 public:
  // Truncates the file; false when it cannot be created.
  bool open(const std::wstring& file);
  void status(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t result);
  void copy_data(std::uintptr_t wparam, std::uintptr_t dw_data, const void* data, std::size_t size,
                 std::intptr_t result);
  // A WM_COPYDATA the stand-in sent, and what the receiver's send returned.
  void sent(std::uintptr_t dw_data, std::size_t size, std::intptr_t result);

 private:
  void write(const std::string& line);

  void* handle_ = nullptr;
};

}  // namespace sim
