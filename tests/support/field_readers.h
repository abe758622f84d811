// One field of one item at a time, for tests and the benchmarks' literal
// way: each call walks the item's data block anew. qz itself locates every
// value of an item in one pass (locate_values) and reads them from there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wire/result_list.h"

namespace qz {

// Flags word of an item (0 for an item outside the message).
inline std::uint32_t item_flags(const ResultListV2& list, std::uint32_t index) {
  ItemValues values;
  locate_values(list, index, values);
  return values.flags;
}

// Start of the column's value, as ItemValues::at gives it.
inline const std::byte* locate_field(const ResultListV2& list, std::uint32_t index,
                                     std::uint32_t column) {
  ItemValues values;
  locate_values(list, index, values);
  return values.at(column);
}

inline bool read_text(const ResultListV2& list, std::uint32_t index, std::uint32_t column,
                      std::u16string_view& text, std::u16string& scratch) {
  ItemValues values;
  locate_values(list, index, values);
  return text_value(list, values, column, text, scratch);
}

inline bool read_u64(const ResultListV2& list, std::uint32_t index, std::uint32_t column,
                     std::uint64_t& value) {
  ItemValues values;
  locate_values(list, index, values);
  return u64_value(values, column, value);
}

inline bool read_u32(const ResultListV2& list, std::uint32_t index, std::uint32_t column,
                     std::uint32_t& value) {
  ItemValues values;
  locate_values(list, index, values);
  return u32_value(values, column, value);
}

}  // namespace qz
