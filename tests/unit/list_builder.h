// Version-2 result lists as the service sends them, for the output tests.
//
//   ListBuilder list({qz::COLUMN_NAME, qz::COLUMN_SIZE});
//   list.add({{qz::COLUMN_NAME, u"a.txt"}, {qz::COLUMN_SIZE, 1234}});
//   qz::ResultListV2 view = list.open();
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "wire/result_list.h"

namespace listtest {

// One value of an item: a text for text columns, else a number.
struct Field {
  Field(std::uint32_t column_id, std::u16string value)
      : column(column_id), text(std::move(value)) {}
  Field(std::uint32_t column_id, std::uint64_t value) : column(column_id), number(value) {}
  std::uint32_t column;
  std::u16string text;
  std::uint64_t number = 0;
};

class ListBuilder {
 public:
  // The list carries exactly the values of these columns.
  explicit ListBuilder(std::initializer_list<std::uint32_t> columns) {
    for (std::uint32_t column : columns) request_flags_ |= qz::column_table[column].request_bit;
  }

  // A value the item does not name is an empty text or zero.
  ListBuilder& add(std::vector<Field> fields, std::uint32_t flags = 0) {
    items_.push_back({flags, std::move(fields)});
    return *this;
  }

  const std::vector<unsigned char>& bytes() {
    build();
    return bytes_;
  }

  // The list over the first `size` bytes (all of them by default).
  qz::ResultListV2 open(std::size_t size = SIZE_MAX) {
    build();
    if (size > bytes_.size()) size = bytes_.size();
    return qz::open_result_list_v2(reinterpret_cast<const std::byte*>(bytes_.data()),
                                   static_cast<std::uint32_t>(size));
  }

 private:
  struct Item {
    std::uint32_t flags;
    std::vector<Field> fields;
  };

  // How the service sends each request bit's value, known here on its own
  // and not from the column table: that is the wire's contract, and a slip
  // on either side shows. Texts are a count, the units and a terminator.
  static constexpr std::uint32_t TEXT_BITS = 0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0xE000;
  static constexpr std::uint32_t U32_BITS = 0x100 | 0x400;
  static constexpr std::uint32_t U64_BITS = 0x10 | 0x20 | 0x40 | 0x80 | 0x800 | 0x1000;

  static const Field* find(const Item& item, std::uint32_t bit) {
    for (const Field& field : item.fields) {
      if (qz::column_table[field.column].request_bit == bit) return &field;
    }
    return nullptr;
  }

  void put(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }

  void put_value(const Item& item, std::uint32_t bit) {
    const Field* field = find(item, bit);
    if (bit & TEXT_BITS) {
      const std::u16string text = field ? field->text : u"";
      put(text.size(), 4);
      for (char16_t unit : text) put(unit, 2);
      put(0, 2);
    } else if (bit & (U32_BITS | U64_BITS)) {
      put(field ? field->number : 0, (bit & U32_BITS) ? 4 : 8);
    } else {
      ADD_FAILURE() << "the list builder does not know how request bit 0x" << std::hex << bit
                    << " is sent";
    }
  }

  void build() {
    bytes_.clear();
    put(items_.size(), 4);  // total_results
    put(items_.size(), 4);  // item_count
    put(0, 4);
    put(request_flags_, 4);
    put(0, 4);
    std::size_t record = bytes_.size();
    bytes_.resize(record + 8 * items_.size());
    for (const Item& item : items_) {
      const std::size_t block = bytes_.size();
      for (int i = 0; i < 4; ++i) {
        bytes_[record + i] = static_cast<unsigned char>(item.flags >> (8 * i));
        bytes_[record + 4 + i] = static_cast<unsigned char>(block >> (8 * i));
      }
      record += 8;
      for (int shift = 0; shift < 32; ++shift) {
        if (request_flags_ & (1u << shift)) put_value(item, 1u << shift);
      }
    }
  }

  std::uint32_t request_flags_ = 0;
  std::vector<Item> items_;
  std::vector<unsigned char> bytes_;
};

}  // namespace listtest
