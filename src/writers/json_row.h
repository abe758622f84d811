// A result item as one line of JSON: its folder flag, then one key a
// column, each value typed, or null when the item does not carry it.
// Written through the same sinks as the CSV rows: as bytes straight into a
// buffer (ByteRow) or text by text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/columns.h"
#include "model/options.h"
#include "wire/result_list.h"
#include "writers/format.h"
#include "writers/row_context.h"

namespace qz {

// ',"key":' for each column, put together once.
struct JsonKeyPrefix {
  char16_t units[32] = {};
  std::size_t size = 0;
  std::u16string_view text() const { return {units, size}; }
};

inline constexpr std::array<JsonKeyPrefix, COLUMN_COUNT> json_key_prefixes = [] {
  std::array<JsonKeyPrefix, COLUMN_COUNT> prefixes{};
  for (const ColumnInfo& row : column_table) {
    JsonKeyPrefix& prefix = prefixes[row.id];
    prefix.units[prefix.size++] = u',';
    prefix.units[prefix.size++] = u'"';
    for (const char16_t* key = row.json_key; *key != 0; ++key) prefix.units[prefix.size++] = *key;
    prefix.units[prefix.size++] = u'"';
    prefix.units[prefix.size++] = u':';
  }
  return prefixes;
}();

// A number, a date in quotes, or null; never a text.
inline std::size_t format_json_number(const ItemValues& values, std::uint32_t column,
                                      char16_t* buffer) {
  std::uint64_t wide = 0;
  std::uint32_t narrow = 0;
  switch (column_formats[column]) {
    case FORMAT_SIZE:
      if (!u64_value(values, column, wide) || wide == NO_VALUE) return 0;
      return format_decimal(buffer, wide);
    case FORMAT_DATE: {
      if (!u64_value(values, column, wide)) return 0;
      const std::size_t length = format_json_date(buffer + 1, wide);
      if (length == 0) return 0;
      buffer[0] = u'"';
      buffer[length + 1] = u'"';
      return length + 2;
    }
    case FORMAT_ATTRIBUTES:
    case FORMAT_RUN_COUNT:
      if (!u32_value(values, column, narrow)) return 0;
      return format_decimal(buffer, narrow);
    case FORMAT_TEXT:
      break;
  }
  return 0;
}

template <typename Sink>
void write_json_value(const RowContext& row, Sink& sink, const ItemValues& values,
                      std::uint32_t column) {
  if (column_formats[column] == FORMAT_TEXT) {
    std::u16string_view text;
    if (text_value(row.list, values, column, text, row.scratch)) {
      sink.json(text);
    } else {
      sink.text(u"null");
    }
    return;
  }
  char16_t buffer[TEXT_FIELD_UNITS];
  const std::size_t length = format_json_number(values, column, buffer);
  sink.text(length != 0 ? std::u16string_view(buffer, length) : std::u16string_view(u"null"));
}

template <typename Sink>
void write_json_row(const RowContext& row, Sink& sink, const ItemValues& values) {
  const ColumnList& columns = row.options.columns;
  sink.text((values.flags & ITEM_FOLDER) != 0 ? u"{\"folder\":true" : u"{\"folder\":false");
  for (std::int32_t i = 0; i < columns.count; ++i) {
    const std::uint32_t column = columns.ids[i];
    sink.text(json_key_prefixes[column].text());
    write_json_value(row, sink, values, column);
  }
  sink.text(u"}\r\n");
}

}  // namespace qz
