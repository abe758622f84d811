// Little-endian fields of the service's messages, at any alignment.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qz {

inline std::uint32_t load_u32(const std::byte* place) {
  std::uint32_t value;
  std::memcpy(&value, place, sizeof value);
  return value;
}

inline std::uint64_t load_u64(const std::byte* place) {
  std::uint64_t value;
  std::memcpy(&value, place, sizeof value);
  return value;
}

inline char16_t load_unit(const std::byte* place) {
  char16_t unit;
  std::memcpy(&unit, place, sizeof unit);
  return unit;
}

// Where a list's readers note that it breaks its layout (a record, value or
// text that does not lie whole within the message): null when nobody asks.
// Readers on several threads may note it at once.
using BreakFlag = std::atomic<bool>*;
inline void note_break(BreakFlag flag) {
  if (flag != nullptr) flag->store(true, std::memory_order_relaxed);
}

// Units up to the first terminator among `available`, or all of them.
// Eight units are tested at a time where the processor has SSE2, two
// otherwise (a word holds a zero unit exactly when its borrow test is set).
std::size_t terminated_length(const std::byte* units, std::size_t available);

inline void store_u32(unsigned char* place, std::uint32_t value) {
  std::memcpy(place, &value, sizeof value);
}

}  // namespace qz
