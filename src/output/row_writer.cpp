#include "output/row_writer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/options.h"
#include "export/export_formats.h"
#include "output/console_text.h"
#include "output/format.h"
#include "output/pager.h"
#include "service/result_list.h"

namespace qz {

namespace {

bool is_highlighted(std::uint32_t id) {
  return id == COLUMN_HIGHLIGHTED_FILENAME || id == COLUMN_HIGHLIGHTED_NAME ||
         id == COLUMN_HIGHLIGHTED_PATH;
}

// The cell text of one column, or false when the list does not carry it.
// Formatted values go into `buffer`; texts are read in place.
bool cell_text(Options& options, const ResultListV2& list, std::uint32_t index, std::uint32_t id,
               char16_t* buffer, std::u16string& scratch, std::u16string_view& text) {
  std::uint64_t wide = 0;
  std::uint32_t narrow = 0;
  std::size_t length = 0;
  switch (id) {
    case COLUMN_SIZE:
      if (!read_u64(list, index, id, wide)) return false;
      if (wide == NO_VALUE && (item_flags(list, index) & ITEM_FOLDER)) {
        text = u"<DIR>";
        return true;
      }
      length = format_size(options, buffer, wide);
      break;
    case COLUMN_DATE_CREATED:
    case COLUMN_DATE_MODIFIED:
    case COLUMN_DATE_ACCESSED:
    case COLUMN_DATE_RUN:
    case COLUMN_DATE_RECENTLY_CHANGED:
      if (!read_u64(list, index, id, wide)) return false;
      length = format_date(options, buffer, wide);
      break;
    case COLUMN_ATTRIBUTES:
      if (!read_u32(list, index, id, narrow)) return false;
      length = format_attributes(buffer, narrow);
      break;
    case COLUMN_RUN_COUNT:
      if (!read_u32(list, index, id, narrow)) return false;
      length = format_grouped(options, buffer, narrow);
      break;
    default:
      return read_text(list, index, id, text, scratch);
  }
  text = std::u16string_view(buffer, length);
  return true;
}

char fill_for(const Options& options, std::uint32_t id) {
  if (options.digit_grouping) return ' ';
  if (id == COLUMN_SIZE && options.size_leading_zero) return '0';
  if (id == COLUMN_RUN_COUNT && options.run_count_leading_zero) return '0';
  return ' ';
}

// Running totals of one row: the width the grid asks for so far and the
// characters really written, so an overlong value is absorbed later.
struct RowTotals {
  std::int64_t expected = 0;
  std::int64_t actual = 0;
};

void pad_to_grid(Options& options, RowTotals& totals, std::int64_t width, std::int64_t length,
                 char fill) {
  std::int64_t missing = (totals.expected + width) - (totals.actual + length);
  if (missing <= 0) return;
  write_fill(options, static_cast<std::uint32_t>(missing), fill);
  totals.actual += missing;
}

void write_column(Options& options, const ResultListV2& list, std::uint32_t index, int position,
                  RowTotals& totals, std::u16string& scratch) {
  const std::uint32_t id = options.columns.ids[position];
  const std::int64_t width = options.column_widths[id];
  ConsoleState& console = options.console;
  if (position > 0) {
    write_text(options, u" ");
    ++totals.expected;
    ++totals.actual;
  }
  console.column_color_active = false;
  char16_t buffer[TEXT_FIELD_UNITS];
  std::u16string_view text;
  if (!cell_text(options, list, index, id, buffer, scratch, text)) return;

  // Only the fill and the value carry the column's colour, not the separator.
  const bool coloured = console.output_is_console && options.column_color_set[id];
  if (coloured) {
    set_attribute(options, options.column_colors[id]);
    console.column_color = options.column_colors[id];
    console.column_color_active = true;
  }
  const bool highlighted = is_highlighted(id);
  const bool right = column_right_aligned[id] && !(!text.empty() && text[0] == u'<');
  const std::int64_t length = highlighted ? display_length(text) : text.size();
  if (right) pad_to_grid(options, totals, width, length, fill_for(options, id));
  if (highlighted) {
    write_highlighted(options, text);
  } else {
    write_text(options, text);
  }
  if (!right && position + 1 < options.columns.count) {
    pad_to_grid(options, totals, width, length, ' ');
  }
  totals.expected += width;
  totals.actual += length;
  if (coloured) set_attribute(options, console.default_attribute);
}

void write_console_row(Options& options, const ResultListV2& list, std::uint32_t index,
                       std::u16string& scratch) {
  RowTotals totals;
  for (int position = 0; position < options.columns.count; ++position) {
    write_column(options, list, index, position, totals, scratch);
  }
  options.console.column_color_active = false;
  if (options.pager.line_active) {
    pager_flush_row(options);
  } else {
    write_text(options, u"\r\n");
  }
}

}  // namespace

void write_rows(Options& options, const ResultListV2& list, std::uint32_t first,
                std::uint32_t count) {
  if (count == 0) return;
  options.rows_written = 0;
  // Records past the end of the message are not written.
  const std::uint32_t items = std::min(list.item_count, list.items_in_bounds);
  std::u16string scratch;
  for (std::uint32_t index = first; index < items && count > 0; ++index, --count) {
    // Once the reader of redirected output has gone, the rest is not formatted.
    if (options.console.output_closed) return;
    options.pager.line_x = -options.pager.scroll_x;
    if (options.output_format == OUTPUT_CONSOLE) {
      write_console_row(options, list, index, scratch);
    } else {
      write_export_row(options, list, index);
    }
    ++options.rows_written;
  }
}

}  // namespace qz
