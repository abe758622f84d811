// The version-2 result list: its header and records, and each item's values
// found in one walk over its data block by the list's own request flags.
#include "wire/result_list.h"

#include <array>
#include <bit>

#include "base/wire_bytes.h"

namespace qz {

namespace {

constexpr std::uint32_t HEADER_BYTES = 20;
constexpr std::uint32_t ITEM_BYTES = 8;

template <typename Test>
constexpr std::uint32_t request_bits_where(Test test) {
  std::uint32_t bits = 0;
  for (const ColumnInfo& row : column_table) {
    if (test(row)) bits |= row.request_bit;
  }
  return bits;
}

// Bits of values that are texts (count, units, terminator) or 32-bit
// numbers; every other known bit is a 64-bit number.
constexpr std::uint32_t TEXT_BITS =
    request_bits_where([](const ColumnInfo& row) { return row.kind == VALUE_TEXT; });
constexpr std::uint32_t U32_BITS =
    request_bits_where([](const ColumnInfo& row) { return row.kind == VALUE_U32; });
constexpr std::uint32_t KNOWN_BITS = request_bits_where([](const ColumnInfo&) { return true; });
constexpr std::uint32_t LAST_BIT = std::bit_floor(KNOWN_BITS);

// The walk steps over every bit up to LAST_BIT, so each must be one
// column's, and one column's only.
constexpr bool one_column_a_bit() {
  int bits = 0;
  for (const ColumnInfo& row : column_table) bits += std::popcount(row.request_bit);
  return bits == COLUMN_COUNT && std::popcount(KNOWN_BITS) == COLUMN_COUNT &&
         KNOWN_BITS == 2 * LAST_BIT - 1;
}
static_assert(one_column_a_bit(), "each RequestFlags bit up to the last belongs to one column");

// Columns (by id) of each kind.
constexpr std::uint32_t TEXT_COLUMNS =
    columns_where([](const ColumnInfo& row) { return row.kind == VALUE_TEXT; });
constexpr std::uint32_t U32_COLUMNS =
    columns_where([](const ColumnInfo& row) { return row.kind == VALUE_U32; });
constexpr std::uint32_t U64_COLUMNS =
    columns_where([](const ColumnInfo& row) { return row.kind == VALUE_U64; });

bool column_in(std::uint32_t columns, std::uint32_t column) {
  return column < COLUMN_COUNT && ((columns >> column) & 1) != 0;
}

bool is_text_column(std::uint32_t column) { return column_in(TEXT_COLUMNS, column); }
bool is_u64_column(std::uint32_t column) { return column_in(U64_COLUMNS, column); }
bool is_u32_column(std::uint32_t column) { return column_in(U32_COLUMNS, column); }

// Bytes the value needs to count as carried: for a text its count and
// units (a missing terminator is tolerated), for a number the number.
std::uint64_t carried_bytes(const std::byte* data, std::uint64_t place, std::uint32_t bit) {
  if ((bit & TEXT_BITS) != 0) return 4 + 2 * static_cast<std::uint64_t>(load_u32(data + place));
  return (bit & U32_BITS) != 0 ? 4 : 8;
}

// Bytes to step over a value (a text's terminator included), once its
// count lies within.
std::uint64_t step_bytes(const std::byte* data, std::uint64_t place, std::uint32_t bit) {
  return carried_bytes(data, place, bit) + ((bit & TEXT_BITS) != 0 ? 2 : 0);
}

std::uint32_t header_width(std::uint32_t bit) { return (bit & TEXT_BITS) != 0 ? 4 : 0; }

// The column id of each request bit, by the bit's position.
constexpr std::array<std::uint8_t, 32> kColumnOfBit = [] {
  std::array<std::uint8_t, 32> columns{};
  for (const ColumnInfo& row : column_table) {
    columns[std::countr_zero(row.request_bit)] = static_cast<std::uint8_t>(row.id);
  }
  return columns;
}();

std::uint32_t column_of_bit(std::uint32_t bit) { return kColumnOfBit[std::countr_zero(bit) & 31]; }

// A text at a located place (its count), read in place when aligned.
bool text_at(const ResultListV2& list, const std::byte* value, std::u16string_view& text,
             std::u16string& scratch) {
  if (value == nullptr) return false;
  const std::byte* units = value + 4;
  const std::size_t available = static_cast<std::size_t>(list.data + list.size - units) / 2;
  const std::size_t length = terminated_length(units, available);
  if (reinterpret_cast<std::uintptr_t>(units) % alignof(char16_t) == 0) {
    text = std::u16string_view(reinterpret_cast<const char16_t*>(units), length);
    return true;
  }
  scratch.resize(length);
  for (std::size_t i = 0; i < length; ++i) scratch[i] = load_unit(units + 2 * i);
  text = scratch;
  return true;
}

bool u64_at(const std::byte* place, std::uint64_t& value) {
  if (place == nullptr) return false;
  value = load_u64(place);
  return true;
}

bool u32_at(const std::byte* place, std::uint32_t& value) {
  if (place == nullptr) return false;
  value = load_u32(place);
  return true;
}

}  // namespace

ResultListV2 open_result_list_v2(const std::byte* data, std::uint32_t size, BreakFlag breaks) {
  ResultListV2 list;
  list.data = data;
  list.size = size;
  list.breaks = breaks;
  if (data == nullptr || size < HEADER_BYTES) {
    note_break(breaks);
    return list;
  }
  list.header_ok = true;
  list.total_results = load_u32(data);
  list.item_count = load_u32(data + 4);
  list.request_flags = load_u32(data + 12);
  const std::uint32_t fit = (size - HEADER_BYTES) / ITEM_BYTES;
  list.items_in_bounds = list.item_count < fit ? list.item_count : fit;
  if (list.items_in_bounds < list.item_count) note_break(breaks);
  return list;
}

void locate_values(const ResultListV2& list, std::uint32_t index, ItemValues& values) {
  values.flags = 0;
  values.present = 0;
  if (index >= list.items_in_bounds) return;
  const std::byte* record =
      list.data + HEADER_BYTES + ITEM_BYTES * static_cast<std::uint64_t>(index);
  values.flags = load_u32(record);
  const std::uint64_t size = list.size;
  std::uint64_t place = load_u32(record + 4);
  for (std::uint32_t rest = list.request_flags & (2 * LAST_BIT - 1); rest != 0; rest &= rest - 1) {
    const std::uint32_t bit = rest & (~rest + 1);
    if (place + header_width(bit) > size) {
      note_break(list.breaks);
      return;
    }
    if (carried_bytes(list.data, place, bit) <= size - place) {
      const std::uint32_t column = column_of_bit(bit);
      values.place[column] = list.data + place;
      values.present |= 1u << column;
    } else {
      note_break(list.breaks);
    }
    place += step_bytes(list.data, place, bit);
  }
}

bool text_value(const ResultListV2& list, const ItemValues& values, std::uint32_t column,
                std::u16string_view& text, std::u16string& scratch) {
  return is_text_column(column) && text_at(list, values.at(column), text, scratch);
}

bool u64_value(const ItemValues& values, std::uint32_t column, std::uint64_t& value) {
  return is_u64_column(column) && u64_at(values.at(column), value);
}

bool texts_need_copies(const ItemValues& values) {
  for (std::uint32_t texts = values.present & TEXT_COLUMNS; texts != 0; texts &= texts - 1) {
    const auto column = static_cast<std::uint32_t>(std::countr_zero(texts));
    if (reinterpret_cast<std::uintptr_t>(values.place[column] + 4) % alignof(char16_t) != 0) {
      return true;
    }
  }
  return false;
}

bool u32_value(const ItemValues& values, std::uint32_t column, std::uint32_t& value) {
  return is_u32_column(column) && u32_at(values.at(column), value);
}

}  // namespace qz
