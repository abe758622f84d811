// The three list keys: comma-separated decimal numbers.
#include "settings/setting_lists.h"

#include <string>
#include <string_view>

#include "base/text_ops.h"
#include "model/columns.h"
#include "model/options.h"

namespace qz {
namespace {

// Turns three column settings of Options into comma-separated text and back. The build functions
// empty the buffer and append to it piece by piece; the load functions split the text with
// for_each_element and store what they find. The columns value is a list of ids, while colors and
// widths go by position: the element's index is the column id, so an empty element still holds its
// place.
void append_decimal(char16_t* value, std::uint32_t number) {
  // Ten digits hold 4294967295 and the last unit stays 0 as the terminator. Filling runs from the
  // right: 205 puts 5, 0 and 2 at 9, 8 and 7, so the text starts at 7.
  char16_t digits[11] = {};
  int start = 10;
  do {
    digits[--start] = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  append_bounded(value, TEXT_FIELD_UNITS, digits + start);
}

void append_comma(char16_t* value) { append_bounded(value, TEXT_FIELD_UNITS, u","); }

// Calls visit(index, element) for each comma-separated element, empty ones
// included, counting from 0.
template <typename Visit>
void for_each_element(const char16_t* value, Visit visit) {
  std::u16string_view rest(value);
  for (int index = 0;; ++index) {
    const std::size_t comma = rest.find(u',');
    visit(index, std::u16string(rest.substr(0, comma)));
    // Has to come before remove_prefix: npos + 1 wraps to 0, nothing would be removed and the loop
    // would not end.
    if (comma == std::u16string_view::npos) return;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace

void build_columns_value(const Options& options, char16_t* value) {
  value[0] = 0;
  for (int i = 0; i < options.columns.count; ++i) {
    if (i > 0) append_comma(value);
    append_decimal(value, options.columns.ids[i]);
  }
}

void build_colors_value(const Options& options, char16_t* value) {
  value[0] = 0;
  for (int id = 0; id < COLUMN_COUNT; ++id) {
    if (id > 0) append_comma(value);
    // An unset color writes no digits but keeps its comma: with column 2 alone set to 14, the
    // value starts ",,14".
    if (options.column_color_set[id] != 0) append_decimal(value, options.column_colors[id]);
  }
}

void build_widths_value(const Options& options, char16_t* value) {
  value[0] = 0;
  for (int id = 0; id < COLUMN_COUNT; ++id) {
    if (id > 0) append_comma(value);
    append_decimal(value, static_cast<std::uint32_t>(options.column_widths[id]));
  }
}

void load_columns_value(Options& options, const char16_t* value) {
  for_each_element(value, [&](int, const std::u16string& element) {
    if (element.empty()) return;
    const std::uint32_t id = parse_number(element.c_str());
    if (id < static_cast<std::uint32_t>(COLUMN_COUNT)) add_column(options.columns, id);
  });
}

// One slot per column; elements after the last column's are ignored.
void load_colors_value(Options& options, const char16_t* value) {
  for_each_element(value, [&](int index, const std::u16string& element) {
    if (index >= COLUMN_COUNT || element.empty()) return;
    options.column_colors[index] = static_cast<std::uint16_t>(parse_number(element.c_str()));
    options.column_color_set[index] = 1;
  });
}

void load_widths_value(Options& options, const char16_t* value) {
  for_each_element(value, [&](int index, const std::u16string& element) {
    if (index >= COLUMN_COUNT || element.empty()) return;
    // Reverses the cast in build_widths_value: 4294967295 becomes -1 again before it is clamped.
    const auto width = static_cast<std::int32_t>(parse_number(element.c_str()));
    options.column_widths[index] = clamp_width(width);
  });
}

}  // namespace qz
