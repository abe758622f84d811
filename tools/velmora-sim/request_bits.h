// The request bits this service knows, one row a bit: how its value crosses
// in a version-2 list, which value of a match it is, and the name the client
// prints it by. The list writer (result_lists.cpp), the client's decoder
// (test_client.cpp) and the self-test (request_bits.py reads this file) all
// read these rows. The encodings are this service's own knowledge of the
// wire, not taken from qz; an end-to-end test holds them to qz's columns.
#pragma once

#include <cstdint>

namespace sim {

// How a value crosses: a text (u32 count L, L units, a zero unit) or a
// number of 32 or 64 bits.
enum class ValueKind : std::uint8_t { TEXT, U32, U64 };

// Which value of a match the bit carries.
enum class ValueRule : std::uint8_t {
  NAME,  // the entry's name, or the name a broken list puts in its place
  PATH,
  FULL,  // the path and the name
  EXTENSION,
  SIZE,
  CREATED,
  MODIFIED,
  ACCESSED,
  ATTRIBUTES,
  FILE_LIST_FILENAME,  // always empty: no entry comes from a file list
  RUN_COUNT,           // the counts file's where it has one
  DATE_RUN,
  RECENTLY_CHANGED,
  // The texts with the parts the query matched marked; without MATCH_PATH
  // only the name was searched, so only the name is marked.
  HIGHLIGHTED_NAME,
  HIGHLIGHTED_PATH,
  HIGHLIGHTED_FULL,
};

struct RequestBit {
  std::uint32_t bit;
  ValueKind kind;
  ValueRule rule;
  const char* name;
};

// In bit order. request_bits.py reads the rows as they are written here:
// one to a line, in this form.
// clang-format off
inline constexpr RequestBit request_bits[] = {
    {0x0001, ValueKind::TEXT, ValueRule::NAME,               "name"},
    {0x0002, ValueKind::TEXT, ValueRule::PATH,               "path"},
    {0x0004, ValueKind::TEXT, ValueRule::FULL,               "filename"},
    {0x0008, ValueKind::TEXT, ValueRule::EXTENSION,          "extension"},
    {0x0010, ValueKind::U64,  ValueRule::SIZE,               "size"},
    {0x0020, ValueKind::U64,  ValueRule::CREATED,            "created"},
    {0x0040, ValueKind::U64,  ValueRule::MODIFIED,           "modified"},
    {0x0080, ValueKind::U64,  ValueRule::ACCESSED,           "accessed"},
    {0x0100, ValueKind::U32,  ValueRule::ATTRIBUTES,         "attributes"},
    {0x0200, ValueKind::TEXT, ValueRule::FILE_LIST_FILENAME, "file_list_filename"},
    {0x0400, ValueKind::U32,  ValueRule::RUN_COUNT,          "run_count"},
    {0x0800, ValueKind::U64,  ValueRule::DATE_RUN,           "date_run"},
    {0x1000, ValueKind::U64,  ValueRule::RECENTLY_CHANGED,   "recently_changed"},
    {0x2000, ValueKind::TEXT, ValueRule::HIGHLIGHTED_NAME,   "highlighted_name"},
    {0x4000, ValueKind::TEXT, ValueRule::HIGHLIGHTED_PATH,   "highlighted_path"},
    {0x8000, ValueKind::TEXT, ValueRule::HIGHLIGHTED_FULL,   "highlighted_filename"},
};
// clang-format on

// One bit a row, in ascending order: a list's values go in bit order.
constexpr bool request_bits_in_order() {
  std::uint32_t last = 0;
  for (const RequestBit& row : request_bits) {
    if (row.bit == 0 || (row.bit & (row.bit - 1)) != 0 || row.bit <= last) return false;
    last = row.bit;
  }
  return true;
}
static_assert(request_bits_in_order(), "request_bits: one bit a row, in ascending order");

template <typename Test>
constexpr std::uint32_t request_bits_where(Test test) {
  std::uint32_t bits = 0;
  for (const RequestBit& row : request_bits) bits |= test(row) ? row.bit : 0;
  return bits;
}

// The bits a list carries values for: a query's other bits are left out of
// the list and of its flags.
inline constexpr std::uint32_t REQUEST_KNOWN =
    request_bits_where([](const RequestBit&) { return true; });
inline constexpr std::uint32_t REQUEST_TEXTS =
    request_bits_where([](const RequestBit& row) { return row.kind == ValueKind::TEXT; });
inline constexpr std::uint32_t REQUEST_NAME =
    request_bits_where([](const RequestBit& row) { return row.rule == ValueRule::NAME; });
inline constexpr std::uint32_t REQUEST_FILENAME =
    request_bits_where([](const RequestBit& row) { return row.rule == ValueRule::FULL; });

// The row of a bit; null for one this service does not know.
constexpr const RequestBit* find_request_bit(std::uint32_t bit) {
  for (const RequestBit& row : request_bits) {
    if (row.bit == bit) return &row;
  }
  return nullptr;
}

}  // namespace sim
