/*
 * Writes a range of result rows, either as export rows or as console columns laid out on a grid of
 * column widths. write_rows takes the rows in turn and hands each to write_one_row, which chooses
 * the form. One template lays out a console row for two sinks: ByteRow, over the pending bytes of
 * redirected output, and PrimitiveSink, over the text primitives. The byte attempt, made only
 * without highlighted columns, commits nothing but a complete row; if it fails, the same row is
 * laid out again through the primitives. RowTotals starts afresh with each row and carries an
 * overrun from column to column.
 */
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
bool cell_text(Options& options, const ResultListV2& list, const ItemValues& values,
               std::uint32_t id, char16_t* buffer, std::u16string& scratch,
               std::u16string_view& text) {
  std::uint64_t wide = 0;
  std::uint32_t narrow = 0;
  std::size_t length = 0;
  switch (id) {
    case COLUMN_SIZE:
      if (!u64_value(values, id, wide)) return false;
      // A folder whose size is NO_VALUE shows the DIR mark, which write_column recognises by its
      // first character and aligns left. A file with NO_VALUE still goes to format_size.
      if (wide == NO_VALUE && (values.flags & ITEM_FOLDER)) {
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
      if (!u64_value(values, id, wide)) return false;
      length = format_date(options, buffer, wide);
      break;
    case COLUMN_ATTRIBUTES:
      if (!u32_value(values, id, narrow)) return false;
      length = format_attributes(buffer, narrow);
      break;
    case COLUMN_RUN_COUNT:
      if (!u32_value(values, id, narrow)) return false;
      length = format_grouped(options, buffer, narrow);
      break;
    default:
      return text_value(list, values, id, text, scratch);
  }
  // The view points into the caller's buffer, which must outlive it. Length 0 still returns true:
  // an empty cell keeps its width, an absent one does not.
  text = std::u16string_view(buffer, length);
  return true;
}

char fill_for(const Options& options, std::uint32_t id) {
  // Grouping wins over both leading-zero options. Without it, 123 in a Size column of width 8 with
  // size_leading_zero becomes 00000123.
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

// A row's pieces through the text primitives, to whichever target is current.
struct PrimitiveSink {
  Options& options;
  void text(std::u16string_view text) { write_text(options, text); }
  void fill(std::uint32_t count, char fill) { write_fill(options, count, fill); }
  void attribute(std::uint32_t attribute) { set_attribute(options, attribute); }
  void highlighted(std::u16string_view text) { write_highlighted(options, text); }
};

template <typename Sink>
void pad_to_grid(Sink& sink, RowTotals& totals, std::int64_t width, std::int64_t length,
                 char fill) {
  // An overlong value puts actual ahead of expected, and later padding shrinks to make up for it.
  // Take widths 10 and 10, lengths 14 and 4, the second aligned right: the first gives 10 - 14, so
  // no fill; after the separator the totals are 11 and 15, so the second gets 21 - 19 = 2 blanks
  // instead of 6 and ends on the grid at 21.
  std::int64_t missing = (totals.expected + width) - (totals.actual + length);
  // A negative difference must stop here, as the cast below would make it a huge count.
  if (missing <= 0) return;
  sink.fill(static_cast<std::uint32_t>(missing), fill);
  totals.actual += missing;
}

template <typename Sink>
void write_column(Options& options, Sink& sink, const ResultListV2& list,
                  const ItemValues& values, int position, RowTotals& totals,
                  std::u16string& scratch) {
  const std::uint32_t id = options.columns.ids[position];
  const std::int64_t width = options.column_widths[id];
  ConsoleState& console = options.console;
  if (position > 0) {
    sink.text(u" ");
    ++totals.expected;
    ++totals.actual;
  }
  // Cleared ahead of the early return below, so an absent cell does not leave the previous
  // column's colour active.
  console.column_color_active = false;
  char16_t buffer[TEXT_FIELD_UNITS];
  std::u16string_view text;
  // The separator is already written, but neither total gains the width, so the columns after an
  // absent cell move left.
  if (!cell_text(options, list, values, id, buffer, scratch, text)) return;

  // Only the fill and the value carry the column's colour, not the separator.
  const bool coloured = console.output_is_console && options.column_color_set[id];
  if (coloured) {
    sink.attribute(options.column_colors[id]);
    console.column_color = options.column_colors[id];
    console.column_color_active = true;
  }
  const bool highlighted = is_highlighted(id);
  const bool right = column_right_aligned[id] && !(!text.empty() && text[0] == u'<');
  const std::int64_t length = highlighted ? display_length(text) : text.size();
  if (right) pad_to_grid(sink, totals, width, length, fill_for(options, id));
  if (highlighted) {
    sink.highlighted(text);
  } else {
    sink.text(text);
  }
  // A left-aligned last column is not padded, which keeps trailing blanks off the row.
  if (!right && position + 1 < options.columns.count) {
    pad_to_grid(sink, totals, width, length, ' ');
  }
  totals.expected += width;
  // Padding was already added to actual in pad_to_grid, so only the value's own length is due
  // here.
  totals.actual += length;
  if (coloured) sink.attribute(console.default_attribute);
}

template <typename Sink>
void write_console_row(Options& options, Sink& sink, const ResultListV2& list,
                       std::uint32_t index, std::u16string& scratch) {
  RowTotals totals;
  ItemValues values;
  locate_values(list, index, values);
  for (int position = 0; position < options.columns.count; ++position) {
    write_column(options, sink, list, values, position, totals, scratch);
  }
  options.console.column_color_active = false;
  if (options.pager.line_active) {
    pager_flush_row(options);
  } else {
    sink.text(u"\r\n");
  }
}

// Plain ASCII rows of redirected output go straight into its pending bytes.
bool write_console_row_as_bytes(Options& options, const ResultListV2& list,
                                std::uint32_t index, std::u16string& scratch) {
  ByteRow row(redirected_room(options));
  // Checked before formatting, so no work is spent when there is no room, and again before the
  // commit, so a row that fails midway adds no bytes.
  if (!row.ok()) return false;
  write_console_row(options, row, list, index, scratch);
  if (!row.ok()) return false;
  commit_redirected(options, row.size());
  return true;
}

bool any_highlighted(const ColumnList& columns) {
  for (int position = 0; position < columns.count; ++position) {
    if (is_highlighted(columns.ids[position])) return true;
  }
  return false;
}

void write_one_row(Options& options, const ResultListV2& list, std::uint32_t index,
                   bool try_bytes, std::u16string& scratch) {
  if (options.output_format != OUTPUT_CONSOLE) {
    write_export_row(options, list, index);
    return;
  }
  if (try_bytes && write_console_row_as_bytes(options, list, index, scratch)) return;
  PrimitiveSink sink{options};
  write_console_row(options, sink, list, index, scratch);
}

}  // namespace

void write_rows(Options& options, const ResultListV2& list, std::uint32_t first,
                std::uint32_t count) {
  // A zero count returns before the reset below, so rows_written keeps its earlier value.
  if (count == 0) return;
  options.rows_written = 0;
  // Records past the end of the message are not written.
  const std::uint32_t items = std::min(list.item_count, list.items_in_bounds);
  std::u16string scratch;
  // Highlighted rows switch attributes between their pieces.
  const bool try_bytes = !any_highlighted(options.columns);
  // With first 5, count 10 and 8 items, rows 5, 6 and 7 are written; a first at or past the end
  // writes none.
  for (std::uint32_t index = first; index < items && count > 0; ++index, --count) {
    // Once the reader of redirected output has gone, the rest is not formatted.
    if (options.console.output_closed) return;
    // Set anew for each row: with scroll_x 12 the line starts at -12.
    options.pager.line_x = -options.pager.scroll_x;
    write_one_row(options, list, index, try_bytes, scratch);
    ++options.rows_written;
  }
}

}  // namespace qz
