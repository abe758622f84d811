// The version-1 result list: its header, records and texts within the
// message, and the order of the re-sort by path.
#include "wire/result_list_v1.h"

#include "base/wire_bytes.h"

namespace qz {

namespace {

constexpr std::uint32_t TOTAL_AT = 8;
constexpr std::uint32_t COUNT_AT = 20;

// Unit i of the text at offset; a text past the end of the message ends
// there, as if terminated.
char16_t unit_at(const ResultListV1& list, std::uint32_t offset, std::size_t i) {
  const std::uint64_t at = offset + 2 * static_cast<std::uint64_t>(i);
  if (at + 2 > list.size) return 0;
  return load_unit(list.data + at);
}

int compare_folded(const ResultListV1& list, std::uint32_t a, std::uint32_t b) {
  // While both texts lie inside the message their units are read without a
  // bounds test and folded only where they differ: the re-sort of a large
  // list spends most of its time here.
  std::size_t i = 0;
  const std::uint32_t later = a > b ? a : b;
  if (later < list.size) {
    const std::size_t inside = (list.size - later) / 2;
    for (; i < inside; ++i) {
      const char16_t ua = load_unit(list.data + a + 2 * i);
      const char16_t ub = load_unit(list.data + b + 2 * i);
      if (ua == ub) {
        if (ua == 0) return 0;
        continue;
      }
      const unsigned fa = folded_unit(ua), fb = folded_unit(ub);
      if (fa != fb) return static_cast<int>(fa) - static_cast<int>(fb);
    }
  }
  for (;; ++i) {
    const unsigned ua = folded_unit(unit_at(list, a, i));
    const unsigned ub = folded_unit(unit_at(list, b, i));
    if (ua != ub || ua == 0) return static_cast<int>(ua) - static_cast<int>(ub);
  }
}

}  // namespace

ResultListV1 open_result_list_v1(const std::byte* data, std::uint32_t size, BreakFlag breaks) {
  ResultListV1 list;
  list.data = data;
  list.size = data == nullptr ? 0 : size;
  list.breaks = breaks;
  if (list.size >= TOTAL_AT + 4) {
    list.has_total = true;
    list.total_results = load_u32(data + TOTAL_AT);
  }
  if (list.size >= V1_ITEMS_AT) {
    const std::uint32_t count = load_u32(data + COUNT_AT);
    const std::uint32_t fit = (list.size - V1_ITEMS_AT) / V1_ITEM_BYTES;
    list.items_in_bounds = count < fit ? count : fit;
    if (list.items_in_bounds < count) note_break(breaks);
  } else {
    note_break(breaks);
  }
  return list;
}

std::u16string_view text_v1(const ResultListV1& list, std::uint32_t offset,
                            std::u16string& scratch) {
  const std::size_t available = offset < list.size ? (list.size - offset) / 2 : 0;
  const std::size_t length = terminated_length(list.data + offset, available);
  // Without a terminator the text may have been cut by the message's end.
  if (length == available) note_break(list.breaks);
  if (length == 0) return {};
  const std::byte* units = list.data + offset;
  if (reinterpret_cast<std::uintptr_t>(units) % alignof(char16_t) == 0) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(units), length);
  }
  scratch.resize(length);
  for (std::size_t i = 0; i < length; ++i) scratch[i] = load_unit(units + 2 * i);
  return scratch;
}

int compare_v1_items(const ItemV1& a, const ItemV1& b, const ResultListV1& list) {
  const int paths = compare_folded(list, a.path_offset, b.path_offset);
  if (paths != 0) return paths < 0 ? -1 : 1;
  return compare_folded(list, a.name_offset, b.name_offset);
}

}  // namespace qz
