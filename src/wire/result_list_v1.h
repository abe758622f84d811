// Reading a version-1 result list in place, never outside its bytes.
//
// Layout: total_results at offset 8, item_count at 20, then from offset 28
// item_count records of 12 bytes (flags, name_offset, path_offset). The
// texts are terminated UTF-16 anywhere in the list, reached by offset only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/wire_bytes.h"

namespace qz {

// An item that carries only its name, no path.
inline constexpr std::uint32_t ITEM_NAME_ONLY = 0x2;

struct ItemV1 {
  std::uint32_t flags = 0;
  std::uint32_t name_offset = 0;
  std::uint32_t path_offset = 0;
};

struct ResultListV1 {
  const std::byte* data = nullptr;
  std::uint32_t size = 0;  // cbData
  bool has_total = false;  // total_results lies within the message
  std::uint32_t total_results = 0;
  std::uint32_t items_in_bounds = 0;  // item_count cut to the records that fit
  BreakFlag breaks = nullptr;         // noted as the list is found broken
};

// A list too short for its count, or whose records do not all fit, is
// noted as broken at once; a text outside the message or without its
// terminator, as it is read.
ResultListV1 open_result_list_v1(const std::byte* data, std::uint32_t size,
                                 BreakFlag breaks = nullptr);

inline constexpr std::uint32_t V1_ITEMS_AT = 28;
inline constexpr std::uint32_t V1_ITEM_BYTES = 12;

// Where record index lies; index must be below items_in_bounds. Inline:
// the re-sort and the lines read every record once or more a round.
inline const std::byte* record_v1(const ResultListV1& list, std::uint32_t index) {
  return list.data + V1_ITEMS_AT + V1_ITEM_BYTES * static_cast<std::uint64_t>(index);
}
inline ItemV1 item_v1(const ResultListV1& list, std::uint32_t index) {
  const std::byte* record = record_v1(list, index);
  return ItemV1{load_u32(record), load_u32(record + 4), load_u32(record + 8)};
}

// The text at offset: empty when the offset lies outside the message, ended
// by its terminator or the end of the message. scratch holds a copy when
// the units are not aligned.
std::u16string_view text_v1(const ResultListV1& list, std::uint32_t offset,
                            std::u16string& scratch);

// A unit as the re-sort by path compares it: only 'A'-'Z' fold to lower case.
inline unsigned folded_unit(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? unit + 32u : static_cast<unsigned>(unit);
}

// Path, then name, both with only 'A'-'Z' folded to lower case: the order
// of the local re-sort by path.
int compare_v1_items(const ItemV1& a, const ItemV1& b, const ResultListV1& list);

}  // namespace qz
