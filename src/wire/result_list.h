// Reading a version-2 result list in place, never outside its bytes.
//
// Layout: a 20-byte header (total_results, item_count, -, request_flags, -),
// then item_count records of 8 bytes (flags, data_offset), each pointing to a
// data block holding one value per set request bit, in ascending bit order.
// A record, value or text that does not lie within the message counts as
// not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/wire_bytes.h"
#include "model/columns.h"

namespace qz {

inline constexpr std::uint32_t ITEM_FOLDER = 0x1;

struct ResultListV2 {
  const std::byte* data = nullptr;
  std::uint32_t size = 0;  // cbData
  bool header_ok = false;  // at least 20 bytes
  std::uint32_t total_results = 0;
  std::uint32_t item_count = 0;  // as sent
  std::uint32_t request_flags = 0;
  std::uint32_t items_in_bounds = 0;  // records that lie within the message
  BreakFlag breaks = nullptr;         // noted as the list is found broken
};

// A list shorter than its header, or whose records do not all fit, is noted
// as broken at once; a value outside the message, as it is located.
ResultListV2 open_result_list_v2(const std::byte* data, std::uint32_t size,
                                 BreakFlag breaks = nullptr);

// Every value of one item, found in one pass over its data block: at()
// gives the start of each column's value, or nullptr when the list's
// request_flags lack it, the id is no column's, or the value (or any value
// before it) does not lie within the message. For a text the place is its
// count L.
struct ItemValues {
  std::uint32_t flags = 0;    // the item's flags word
  std::uint32_t present = 0;  // bit c set: place[c] holds column c's value
  const std::byte* place[COLUMN_COUNT];

  const std::byte* at(std::uint32_t column) const {
    return column < COLUMN_COUNT && ((present >> column) & 1) != 0 ? place[column] : nullptr;
  }
};

void locate_values(const ResultListV2& list, std::uint32_t index, ItemValues& values);

// Typed readers over located values. A text ends at its terminator or at
// the end of the message; scratch holds a copy when the units are not
// aligned.
bool text_value(const ResultListV2& list, const ItemValues& values, std::uint32_t column,
                std::u16string_view& text, std::u16string& scratch);
bool u64_value(const ItemValues& values, std::uint32_t column, std::uint64_t& value);
// Whether reading one of the item's texts would take a copy into scratch
// (its units are not aligned).
bool texts_need_copies(const ItemValues& values);
bool u32_value(const ItemValues& values, std::uint32_t column, std::uint32_t& value);

}  // namespace qz
