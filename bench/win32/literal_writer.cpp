/*
 * Writes console rows, CSV or TXT exports and version-1 lines the direct way, with system calls
 * for each small step. The console side converts and writes every text and every run of padding on
 * its own; the export side converts each text on its own but gathers the bytes in a buffer. Cells
 * are read from the list by column id, formatted into a shared buffer and passed on as views, so
 * each must be written before the next is read.
 */
#include "literal_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "field_readers.h"
#include "model/columns.h"
#include "model/options.h"
#include "wire/result_list.h"
#include "wire/result_list_v1.h"
#include "writers/format.h"

namespace bench {

namespace {

// Keeps nothing back: each call allocates, converts, writes and frees, so the order in the file is
// the call order. The handle stays the caller's to close.
class LiteralConsole {
 public:
  LiteralConsole(HANDLE out, UINT code_page) : out_(out), code_page_(code_page) {}

  void text(std::u16string_view text) {
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int units_count = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(code_page_, 0, units, units_count, nullptr, 0, nullptr, nullptr);
    // An empty text converts to 0 bytes and is dropped before the allocation.
    if (bytes == 0) return;
    char* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, bytes));
    WideCharToMultiByte(code_page_, 0, units, units_count, block, bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(out_, block, bytes, &written, nullptr);
    HeapFree(GetProcessHeap(), 0, block);
  }

  void fill(std::uint32_t count, char fill) {
    char* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, count));
    std::memset(block, fill, count);
    DWORD written = 0;
    WriteFile(out_, block, count, &written, nullptr);
    HeapFree(GetProcessHeap(), 0, block);
  }

 private:
  HANDLE out_;
  UINT code_page_;
};

// The auto date form by the system alone: the zone in force looked up for
// every date, the locale asked for its order every time, wsprintfW.
std::size_t literal_date(char16_t* buffer, std::uint64_t date) {
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  out[0] = 0;
  if (date == qz::NO_VALUE) return 0;
  const FILETIME ft{static_cast<DWORD>(date), static_cast<DWORD>(date >> 32)};
  SYSTEMTIME utc, local;
  // The first way applies the time zone's rules for the date itself; the fallback shifts by the
  // offset in force now, so it may differ by the summer-time hour.
  bool ok =
      FileTimeToSystemTime(&ft, &utc) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  if (!ok) {
    FILETIME shifted;
    ok = FileTimeToLocalFileTime(&ft, &shifted) && FileTimeToSystemTime(&shifted, &local);
  }
  if (!ok) return 0;
  wchar_t order[260];
  const int first =
      GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, 260) ? order[0] - L'0' : 1;
  // Day, month, year is the default and also stands when the locale query fails. 12 March 2023,
  // 14:05 gives 12/03/2023 14:05; order 0 swaps to 03/12/2023 and order 2 gives 2023/03/12.
  int f[3] = {local.wDay, local.wMonth, local.wYear};
  if (first == 0) f[0] = local.wMonth, f[1] = local.wDay;
  if (first == 2) f[0] = local.wYear, f[1] = local.wMonth, f[2] = local.wDay;
  return static_cast<std::size_t>(
      wsprintfW(out, L"%02d/%02d/%02d %02d:%02d", f[0], f[1], f[2], local.wHour, local.wMinute));
}

bool is_date(std::uint32_t id) { return id == 8 || id == 9 || id == 10 || id == 14 || id == 15; }

// The cell text of a column that is not highlighted; false when absent.
bool cell_text(qz::Options& options, const qz::ResultListV2& list, std::uint32_t i,
               std::uint32_t id, char16_t* buffer, std::u16string& scratch,
               std::u16string_view& text) {
  // For formatted values text ends up as a view of buffer, so it lasts only until buffer is used
  // again.
  std::uint64_t wide = 0;
  std::uint32_t narrow = 0;
  if (id == qz::COLUMN_SIZE) {
    if (!qz::read_u64(list, i, id, wide)) return false;
    const bool folder = (qz::item_flags(list, i) & qz::ITEM_FOLDER) != 0;
    if (folder && wide == qz::NO_VALUE) {
      text = u"<DIR>";
      return true;
    }
    text = std::u16string_view(buffer, qz::format_size(options, buffer, wide));
  } else if (is_date(id)) {
    if (!qz::read_u64(list, i, id, wide)) return false;
    // An absent date still returns true with an empty text, so literal_row treats the cell as
    // present and counts its width.
    text = std::u16string_view(buffer, literal_date(buffer, wide));
  } else if (id == qz::COLUMN_ATTRIBUTES || id == qz::COLUMN_RUN_COUNT) {
    if (!qz::read_u32(list, i, id, narrow)) return false;
    text = std::u16string_view(buffer, id == qz::COLUMN_ATTRIBUTES
                                           ? qz::format_attributes(buffer, narrow)
                                           : qz::format_grouped(options, buffer, narrow));
  } else if (!qz::read_text(list, i, id, text, scratch)) {
    return false;
  }
  return true;
}

void literal_row(LiteralConsole& out, qz::Options& options, const qz::ResultListV2& list,
                 std::uint32_t i) {
  // expected is where the columns should have ended, actual where the text did. An overlong text
  // puts actual ahead, and later padding shrinks until they meet: 14 units in a width of 10 leave
  // 10 and 14, the space makes 11 and 15, and a 2-unit text right-aligned in 8 then gets 2 blanks,
  // not 6, ending both at 19.
  std::int64_t expected = 0, actual = 0;
  char16_t buffer[qz::TEXT_FIELD_UNITS];
  std::u16string scratch;
  for (int j = 0; j < options.columns.count; ++j) {
    const std::uint32_t id = options.columns.ids[j];
    const std::int64_t width = options.column_widths[id];
    if (j > 0) {
      out.text(u" ");
      ++expected;
      ++actual;
    }
    std::u16string_view text;
    // An absent value adds neither text nor padding, so just the separating space stays.
    if (!cell_text(options, list, i, id, buffer, scratch, text)) continue;
    // The test on < sets <DIR> to the left in a column that is otherwise right-aligned.
    const bool right = qz::column_table[id].right_aligned && !(text.size() > 0 && text[0] == u'<');
    const auto length = static_cast<std::int64_t>(text.size());
    if (right && expected + width > actual + length) {
      out.fill(static_cast<std::uint32_t>(expected + width - actual - length), ' ');
      actual = expected + width - length;
    }
    out.text(text);
    // The last column gets no padding, which keeps trailing blanks out of the line.
    if (!right && expected + width > actual + length && j + 1 < options.columns.count) {
      out.fill(static_cast<std::uint32_t>(expected + width - actual - length), ' ');
      actual = expected + width - length;
    }
    expected += width;
    actual += length;
  }
  out.text(u"\r\n");
}

// The export file writer as first laid out: a size query and a conversion
// per text, into a 260-byte area or a heap block, then into the buffer.
class LiteralExport {
 public:
  explicit LiteralExport(HANDLE file) : file_(file), buffer_(65536) {}
  // The object owns the handle; the last buffered bytes must be written before it closes.
  ~LiteralExport() {
    flush();
    CloseHandle(file_);
  }

  // The terminator is counted as the size query of a terminated text would.
  void write(std::u16string_view text) {
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    // The added 1 only steers the choice of area: 258 bytes give 259 and stay on the stack, 259
    // give 260 and go to the heap.
    const int n = WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr) + 1;
    char area[260];
    char* into = n <= 259 ? area : static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, n));
    const int result =
        WideCharToMultiByte(CP_UTF8, 0, units, count, into, n <= 259 ? 260 : n, nullptr, nullptr);
    const std::size_t length = result > 0 ? static_cast<std::size_t>(result) : 0;
    if (length > buffer_.size() - used_) flush();
    std::memcpy(buffer_.data() + used_, into, length);
    used_ += length;
    if (into != area) HeapFree(GetProcessHeap(), 0, into);
  }

  void flush() {
    DWORD written = 0;
    if (used_ != 0) WriteFile(file_, buffer_.data(), static_cast<DWORD>(used_), &written, nullptr);
    used_ = 0;
  }

 private:
  HANDLE file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// Doubles each quote inside and wraps the whole: a"b becomes "a""b".
void quoted(LiteralExport& out, std::u16string_view text) {
  std::u16string field(1, u'"');
  for (char16_t unit : text) {
    if (unit == u'"') field += u'"';
    field += unit;
  }
  field += u'"';
  out.write(field);
}

void csv_field(LiteralExport& out, const qz::ResultListV2& list, std::uint32_t i,
               std::uint32_t id) {
  char16_t buffer[qz::TEXT_FIELD_UNITS];
  std::uint64_t value = 0;
  if (id == qz::COLUMN_SIZE) {
    // An absent value writes nothing, but the caller writes the commas itself, so later fields
    // keep their column.
    if (!qz::read_u64(list, i, id, value)) return;
    const bool folder = (qz::item_flags(list, i) & qz::ITEM_FOLDER) != 0;
    // A folder without a size gives an empty field here, not the <DIR> of the console rows.
    if (!(folder && value == qz::NO_VALUE)) out.write({buffer, qz::format_decimal(buffer, value)});
  } else if (is_date(id)) {
    if (qz::read_u64(list, i, id, value)) out.write({buffer, literal_date(buffer, value)});
  } else {
    std::u16string_view text;
    std::u16string scratch;
    if (qz::read_text(list, i, id, text, scratch)) quoted(out, text);
  }
}

}  // namespace

void literal_console_rows(const wchar_t* path, qz::Options& options, const qz::ResultListV2& list,
                          UINT code_page) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  LiteralConsole out(file, code_page);
  for (std::uint32_t i = 0; i < list.items_in_bounds; ++i) literal_row(out, options, list, i);
  CloseHandle(file);
}

void literal_export(const wchar_t* path, qz::Options& options, const qz::ResultListV2& list) {
  LiteralExport out(
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
  const bool csv = options.output_format == qz::OUTPUT_CSV;
  // With csv false the condition fails at once, so a TXT export gets no header; its lines hold the
  // filename alone.
  for (int j = 0; csv && j < options.columns.count; ++j) {
    if (j > 0) out.write(u",");
    out.write(qz::column_table[options.columns.ids[j]].header);
  }
  if (csv) out.write(u"\r\n");
  for (std::uint32_t i = 0; i < list.items_in_bounds; ++i) {
    for (int j = 0; csv && j < options.columns.count; ++j) {
      if (j > 0) out.write(u",");
      csv_field(out, list, i, options.columns.ids[j]);
    }
    std::u16string_view text;
    std::u16string scratch;
    if (!csv && qz::read_text(list, i, qz::COLUMN_FILENAME, text, scratch)) out.write(text);
    out.write(u"\r\n");
  }
}

void literal_v1_lines(const wchar_t* path, const std::byte* data, std::uint32_t size,
                      UINT code_page) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  LiteralConsole out(file, code_page);
  const qz::ResultListV1 list = qz::open_result_list_v1(data, size);
  std::vector<qz::ItemV1> items(list.items_in_bounds);
  // The sort moves these small records, while the texts stay in the list and are reached by
  // offset.
  for (std::uint32_t i = 0; i < list.items_in_bounds; ++i) items[i] = qz::item_v1(list, i);
  // Equal records in the order received, as qz keeps them.
  std::stable_sort(items.begin(), items.end(), [&list](const qz::ItemV1& a, const qz::ItemV1& b) {
    return qz::compare_v1_items(a, b, list) < 0;
  });
  std::u16string scratch;
  for (const qz::ItemV1& item : items) {
    // Records flagged 0x2, such as every thousandth from write_v1, print the name without path and
    // backslash.
    if ((item.flags & 0x2) == 0) {
      out.text(qz::text_v1(list, item.path_offset, scratch));
      out.text(u"\\");
    }
    out.text(qz::text_v1(list, item.name_offset, scratch));
    out.text(u"\r\n");
  }
  CloseHandle(file);
}

}  // namespace bench
