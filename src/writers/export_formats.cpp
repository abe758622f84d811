// CSV, vfl, TXT, M3U, M3U8 and JSON: the set-up that fixes columns and
// header, the field probes, and one row per result item.
#include "writers/export_formats.h"

#include <algorithm>
#include <string>

#include "base/json_text.h"
#include "model/columns.h"
#include "model/formats.h"
#include "model/options.h"
#include "sinks/byte_row.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "wire/result_list.h"
#include "writers/format.h"
#include "writers/json_row.h"
#include "writers/output.h"
#include "writers/row_context.h"

namespace qz {
namespace {

// Stands in for the attributes in a vfl row when a folder carries none; a file in that case gets
// 0.
constexpr std::uint32_t FOLDER_ATTRIBUTES = 16;
// Quoted fields up to this many units are built on the stack.
constexpr std::size_t QUOTED_STACK_UNITS = 1024;
// Compared with the longest a text could become once escaped, not with its real length, so a long
// name goes to the heap even when nothing in it needs escaping.
constexpr std::size_t JSON_STACK_UNITS = 2048;

// A row's pieces through export_write, converted text by text.
struct ExportSink {
  // The row writers below are templates over their sink: whatever they call on this one, ByteRow
  // has to offer as well, with the same meaning. quoted and json put the quotation marks on
  // themselves, text and value add none.
  Output& out;
  void text(std::u16string_view text) { export_write(out.exporter, out.console, text); }
  void value(std::u16string_view text) { export_write_value(out.exporter, out.console, text); }
  void quoted(std::u16string_view text) { write_csv_quoted(out, text); }
  void json(std::u16string_view text) { write_json_quoted(out, text); }
};

template <typename Sink>
void write_value(Sink& sink, const char16_t* buffer, std::size_t length) {
  // A formatter that gives length 0 leaves the field empty.
  if (length > 0) sink.text(std::u16string_view(buffer, length));
}

template <typename Sink>
void write_decimal(Sink& sink, std::uint64_t value) {
  char16_t buffer[TEXT_FIELD_UNITS];
  write_value(sink, buffer, format_decimal(buffer, value));
}

void write_csv_header(const Options& options, Output& out) {
  const ColumnList& columns = options.columns;
  // The ids index column_table directly, so each has to be a valid column number.
  for (std::int32_t i = 0; i < columns.count; ++i) {
    if (i > 0) export_write(out.exporter, out.console, u",");
    export_write(out.exporter, out.console, column_table[columns.ids[i]].header);
  }
  export_write(out.exporter, out.console, u"\r\n");
}

// The vfl columns keep the four value columns the user chose, behind the
// filename.
void set_up_columns(ColumnList& columns, FormatColumns kind) {
  // Built apart from `columns`, because the old list is still searched while the new one is
  // filled.
  ColumnList rebuilt;
  rebuilt.ids[rebuilt.count++] = COLUMN_FILENAME;
  switch (kind) {
    case FormatColumns::AS_CHOSEN:
      // Leaves before the assignment at the end, so the chosen list stays as it was, with no
      // filename put in front.
      return;
    case FormatColumns::VFL_FIELDS:
      // The order is that of vfl_value_columns, whatever order the user gave.
      for (std::uint32_t id : vfl_value_columns) {
        if (find_column(columns, id) >= 0) rebuilt.ids[rebuilt.count++] = id;
      }
      break;
    case FormatColumns::FILENAME:
      break;
  }
  columns = rebuilt;
}

void write_header(const Options& options, Output& out, const FormatInfo& format) {
  switch (format.header) {
    case FormatHeader::NONE:
      break;
    case FormatHeader::COLUMN_NAMES:
      write_csv_header(options, out);
      break;
    case FormatHeader::FIXED:
      export_write(out.exporter, out.console, format.header_text);
      break;
  }
}

template <typename Sink>
void write_text_field(const RowContext& row, Sink& sink, const ItemValues& values,
                      std::uint32_t column) {
  std::u16string_view text;
  // Without a text nothing is written, not even a pair of quotation marks.
  if (text_value(row.list, values, column, text, row.scratch)) sink.quoted(text);
}

// A column the item does not carry, and a no-value date, give nothing; a
// no-value size is empty only for a folder.
template <typename Sink>
void write_csv_field(const RowContext& row, Sink& sink, const ItemValues& values,
                     std::uint32_t column) {
  char16_t buffer[TEXT_FIELD_UNITS];
  std::uint64_t wide = 0;
  std::uint32_t narrow = 0;
  switch (column_formats[column]) {
    case FORMAT_SIZE:
      // u64_value comes first because it fills `wide`, which the next test reads. A file whose
      // size is all ones passes both tests and is written as 18446744073709551615.
      if (!u64_value(values, column, wide)) return;
      if (wide == NO_VALUE && (values.flags & ITEM_FOLDER) != 0) return;
      write_decimal(sink, wide);
      break;
    case FORMAT_DATE:
      if (!u64_value(values, column, wide) || wide == NO_VALUE) return;
      write_value(sink, buffer, format_date(row.options, row.dates, buffer, wide));
      break;
    case FORMAT_ATTRIBUTES:
      if (u32_value(values, column, narrow)) {
        write_value(sink, buffer, format_attributes(buffer, narrow));
      }
      break;
    case FORMAT_RUN_COUNT:
      if (u32_value(values, column, narrow)) write_decimal(sink, narrow);
      break;
    case FORMAT_TEXT:
      write_text_field(row, sink, values, column);
      break;
  }
}

// The commas depend on the position alone, so a field that writes nothing still keeps its place:
// three columns with the middle one missing give "a",,5.
template <typename Sink>
void write_csv_row(const RowContext& row, Sink& sink, const ItemValues& values) {
  const ColumnList& columns = row.options.columns;
  for (std::int32_t i = 0; i < columns.count; ++i) {
    if (i > 0) sink.text(u",");
    write_csv_field(row, sink, values, columns.ids[i]);
  }
  sink.text(u"\r\n");
}

// Sizes and raw FILETIMEs: all ones is empty for files and folders alike.
template <typename Sink>
void write_vfl_number(Sink& sink, const ItemValues& values, std::uint32_t column) {
  std::uint64_t value = 0;
  if (u64_value(values, column, value) && value != NO_VALUE) write_decimal(sink, value);
}

// The five fields and their order are fixed here and don't follow options.columns. The commas are
// written whether or not a value is there: a folder D:\x with no sizes, dates or attributes gives
// "D:\x",,,,16.
template <typename Sink>
void write_vfl_row(const RowContext& row, Sink& sink, const ItemValues& values) {
  write_text_field(row, sink, values, COLUMN_FILENAME);
  sink.text(u",");
  write_vfl_number(sink, values, COLUMN_SIZE);
  sink.text(u",");
  write_vfl_number(sink, values, COLUMN_DATE_MODIFIED);
  sink.text(u",");
  write_vfl_number(sink, values, COLUMN_DATE_CREATED);
  sink.text(u",");
  std::uint32_t attributes = 0;
  // Attributes are the one number here that is never left empty.
  if (!u32_value(values, COLUMN_ATTRIBUTES, attributes)) {
    attributes = (values.flags & ITEM_FOLDER) != 0 ? FOLDER_ATTRIBUTES : 0;
  }
  write_decimal(sink, attributes);
  sink.text(u"\r\n");
}

template <typename Sink>
void write_path_row(const RowContext& row, Sink& sink, const ItemValues& values) {
  std::u16string_view text;
  // The path goes out without quotation marks. An item without a filename still gives its line
  // break, so rows and lines stay one to one.
  if (text_value(row.list, values, COLUMN_FILENAME, text, row.scratch)) sink.value(text);
  sink.text(u"\r\n");
}

// Both ways of writing a row, as bytes and through ExportSink, come through here, so a format's
// fields are the same in either.
template <typename Sink>
void write_row(const RowContext& row, Sink& sink, const ItemValues& values) {
  switch (row.options.output_format) {
    case OUTPUT_CSV:
      write_csv_row(row, sink, values);
      break;
    case OUTPUT_VFL:
      write_vfl_row(row, sink, values);
      break;
    case OUTPUT_TXT:
    case OUTPUT_M3U:
    case OUTPUT_M3U8:
      write_path_row(row, sink, values);
      break;
    case OUTPUT_JSON:
      write_json_row(row, sink, values);
      break;
    case OUTPUT_CONSOLE:
      // Console rows are the row writer's own.
      break;
  }
}

}  // namespace

// The order matters: the code page is set before the first text goes out, and the columns are
// settled before the header names them. Options are changed in place, so rows have to be written
// with these same options, after this call.
void export_format_setup(Options& options, Output& out) {
  const FormatInfo& format = format_info(options.output_format);
  // With an export file open the console's code page is left alone.
  if (format.stdout_utf8 && out.exporter.file.handle == os::INVALID_HANDLE) {
    use_output_code_page(out.console, os::CP_UTF8_CODE);
  }
  set_up_columns(options.columns, format.columns);
  write_header(options, out, format);
}

void write_export_row(const RowContext& row, Output& out, std::uint32_t index) {
  ItemValues values;
  locate_values(row.list, index, values);
  // A row of plain ASCII goes straight into the file's buffer.
  ByteRow bytes(export_room(out.exporter));
  // Asked twice: here whether the room can be used at all, and after the row whether all of it
  // went in. Until export_commit the bytes don't count, so a row given up halfway is simply
  // written again from its start below, with the values already located.
  if (bytes.ok()) {
    write_row(row, bytes, values);
    if (bytes.ok()) {
      export_commit(out.exporter, bytes.size());
      return;
    }
  }
  ExportSink sink{out};
  write_row(row, sink, values);
}

// Builds the row in the caller's room and touches no Output. On false `size` is left as it was,
// and the room may hold part of a row that must not be used.
bool export_row_as_bytes(const RowContext& row, std::uint32_t index, ByteRoom room,
                         std::size_t& size) {
  ItemValues values;
  locate_values(row.list, index, values);
  // A text that needs a copy would allocate: left to write_export_row.
  if (texts_need_copies(values)) return false;
  ByteRow bytes(room);
  write_row(row, bytes, values);
  if (!bytes.ok()) return false;
  size = bytes.size();
  return true;
}

namespace {

// Room for one field's units: on the stack up to Stack units, else on the
// heap.
template <std::size_t Stack>
class FieldUnits {
 public:
  // The units belong to this object: the pointer holds until the next take or the object's end.
  // They have to be filled before they are read, as the stack part starts out unset.
  char16_t* take(std::size_t size) {
    if (size <= Stack) return stack_;
    heap_.resize(size);
    return heap_.data();
  }

 private:
  char16_t stack_[Stack];
  std::u16string heap_;
};

}  // namespace

// One text per field, so the conversion never sees half a character.
void write_csv_quoted(Output& out, std::u16string_view text) {
  // Counting the quotation marks first gives the exact size, which the loop below then fills to
  // the last unit. For a"b that is 3 + 1 + 2 = 6 units: "a""b".
  const auto quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'"'));
  const std::size_t size = text.size() + quotes + 2;
  FieldUnits<QUOTED_STACK_UNITS> units;
  char16_t* field = units.take(size);
  char16_t* next = field;
  *next++ = u'"';
  for (char16_t unit : text) {
    *next++ = unit;
    if (unit == u'"') *next++ = u'"';
  }
  *next = u'"';
  export_write_value(out.exporter, out.console, std::u16string_view(field, size));
}

// One text per string, so the conversion never sees half a character.
void write_json_quoted(Output& out, std::u16string_view text) {
  // Room for the worst case, every unit escaped at its longest, plus the two quotation marks.
  // json_escape then gives the real length: ab needs no escape, so length is 2, the closing mark
  // goes to field[3] and 4 units are written.
  const std::size_t most = text.size() * JSON_ESCAPE_UNITS + 2;
  FieldUnits<JSON_STACK_UNITS> units;
  char16_t* field = units.take(most);
  field[0] = u'"';
  const std::size_t length = json_escape(text, field + 1);
  field[length + 1] = u'"';
  export_write(out.exporter, out.console, std::u16string_view(field, length + 2));
}

// Writes a whole JSON line for a bare filename, with no RowContext. As in write_export_row, it is
// tried as bytes first and committed only when complete; otherwise the three pieces are written
// anew from the key on.
void write_json_filename(Output& out, std::u16string_view filename) {
  constexpr std::u16string_view key = u"{\"filename\":";
  constexpr std::u16string_view end = u"}\r\n";
  ByteRow row(export_room(out.exporter));
  row.text(key);
  row.json(filename);
  row.text(end);
  if (row.ok()) {
    export_commit(out.exporter, row.size());
    return;
  }
  export_write(out.exporter, out.console, key);
  write_json_quoted(out, filename);
  export_write(out.exporter, out.console, end);
}

}  // namespace qz
