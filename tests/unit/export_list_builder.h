// Builds the bytes of a version-2 result list for the export tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "output/columns.h"
#include "service/result_list.h"

namespace exporttest {

// One result: its flags word and its values by ColumnId. A column of the
// list that the item gives no value gets an empty text or zero.
struct Item {
  std::uint32_t flags = 0;
  std::map<std::uint32_t, std::u16string> texts;
  std::map<std::uint32_t, std::uint64_t> numbers;
};

// The ids index column_request_bits and the bits are ORed, so neither order nor repeats in the
// list matter; an empty list gives 0.
inline std::uint32_t request_flags_of(std::initializer_list<std::uint32_t> columns) {
  std::uint32_t flags = 0;
  for (std::uint32_t column : columns) flags |= qz::column_request_bits[column];
  return flags;
}

class ListBytes {
 public:
  // Lays the list out as five 32-bit header words, an 8-byte record per item, then the items'
  // value blocks in the same order. With two items the records start at byte 20 and the first
  // block at 36.
  ListBytes(std::uint32_t request_flags, const std::vector<Item>& items) {
    put32(static_cast<std::uint32_t>(items.size()));  // total_results
    put32(static_cast<std::uint32_t>(items.size()));
    put32(0);
    put32(request_flags);
    put32(0);
    const std::size_t records = bytes_.size();
    // The records get their room before any block is appended, since a block's offset is known
    // only once the blocks before it are written.
    bytes_.resize(records + 8 * items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      patch32(records + 8 * i, items[i].flags);
      // The offset counts from the start of the list and is the size before put_block appends, so
      // this must come first.
      patch32(records + 8 * i + 4, static_cast<std::uint32_t>(bytes_.size()));
      put_block(request_flags, items[i]);
    }
  }

  qz::ResultListV2 list() const {
    return qz::open_result_list_v2(reinterpret_cast<const std::byte*>(bytes_.data()),
                                   static_cast<std::uint32_t>(bytes_.size()));
  }

 private:
  static std::uint32_t column_of_bit(std::uint32_t bit) {
    for (std::uint32_t column = 0; column < 16; ++column) {
      if (qz::column_request_bits[column] == bit) return column;
    }
    return 16;
  }

  static bool is_text(std::uint32_t column) {
    return column <= qz::COLUMN_EXTENSION || column == qz::COLUMN_FILE_LIST_FILENAME;
  }

  void put_block(std::uint32_t request_flags, const Item& item) {
    // Values follow the request bits from lowest to highest, whatever the column ids are.
    for (std::uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
      if ((request_flags & bit) == 0) continue;
      const std::uint32_t column = column_of_bit(bit);
      if (is_text(column)) {
        const auto found = item.texts.find(column);
        const std::u16string text = found == item.texts.end() ? u"" : found->second;
        // The length counts UTF-16 units without the terminator: "ab" takes 4 + 4 + 2 = 10 bytes.
        put32(static_cast<std::uint32_t>(text.size()));
        for (char16_t unit : text) put16(unit);
        put16(0);
        continue;
      }
      const auto found = item.numbers.find(column);
      const std::uint64_t value = found == item.numbers.end() ? 0 : found->second;
      put32(static_cast<std::uint32_t>(value));
      // Attributes and run count end after 32 bits; other numbers go on with their high half.
      if (column != qz::COLUMN_ATTRIBUTES && column != qz::COLUMN_RUN_COUNT) {
        put32(static_cast<std::uint32_t>(value >> 32));
      }
    }
  }

  void put16(std::uint32_t value) {
    bytes_.push_back(static_cast<unsigned char>(value));
    bytes_.push_back(static_cast<unsigned char>(value >> 8));
  }
  void put32(std::uint32_t value) {
    put16(value & 0xFFFF);
    put16(value >> 16);
  }
  void patch32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<unsigned char>(value >> (8 * i));
  }

  std::vector<unsigned char> bytes_;
};

}  // namespace exporttest
