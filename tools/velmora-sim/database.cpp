/*
 * Fills a list of entries either from tab-separated fixture text or by walking a real folder tree.
 * Both routes build one Entry at a time and end in complete_entry, which derives the full path and
 * extension, so path, name and the folder flag must be set before it is called. Fixture parsing
 * stops at the first bad line with its number, while the folder walk passes over folders it cannot
 * open. Entries are appended to the caller's vector, and those added before a failure stay there.
 */
#include "database.h"

#include <windows.h>

#include "text.h"

namespace sim {

namespace {

constexpr std::size_t kFieldCount = 11;
// Guards a runaway index of a huge tree; lists are capped far below anyway.
constexpr std::size_t kMaxIndexed = 200000;

// Keeps empty fields, so "a\t\tb" gives three and an empty line gives one. The views point into
// the caller's line and must not outlive it.
std::vector<std::wstring_view> split_tabs(std::wstring_view line) {
  std::vector<std::wstring_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find(L'\t', start);
    fields.push_back(line.substr(start, tab == std::wstring_view::npos ? tab : tab - start));
    if (tab == std::wstring_view::npos) return fields;
    start = tab + 1;
  }
}

// With allow_none a lone "-" stands for a missing value and becomes NO_VALUE.
bool parse_value(std::wstring_view field, bool allow_none, std::uint64_t& value) {
  if (allow_none && field == L"-") {
    value = NO_VALUE;
    return true;
  }
  return parse_u64(field, value);
}

bool parse_line(std::wstring_view line, Entry& entry, std::wstring& why) {
  std::vector<std::wstring_view> f = split_tabs(line);
  if (f.size() != kFieldCount) {
    why = L"expected 11 tab-separated fields, found " + std::to_wstring(f.size());
    return false;
  }
  if (f[0] != L"F" && f[0] != L"D") {
    why = L"kind must be F or D";
    return false;
  }
  entry.folder = f[0] == L"D";
  entry.path = f[1];
  entry.name = f[2];
  if (entry.name.empty()) {
    why = L"empty name";
    return false;
  }
  // Runs parallel to date_fields below: the value in f[date_fields[i]] goes to *dates[i]. The size
  // travels with the dates because it has the same width and may also be "-".
  std::uint64_t* dates[] = {&entry.size,     &entry.created,  &entry.modified,
                            &entry.accessed, &entry.date_run, &entry.recently_changed};
  // Indexes 7 and 8 are left out: attributes and run count are 32 bits wide and accept no "-".
  const std::size_t date_fields[] = {3, 4, 5, 6, 9, 10};
  for (int i = 0; i < 6; ++i) {
    if (!parse_value(f[date_fields[i]], true, *dates[i])) {
      // Fields are counted from 1 in messages, so index 9 is reported as field 10.
      why = L"bad number in field " + std::to_wstring(date_fields[i] + 1);
      return false;
    }
  }
  if (!parse_u32(f[7], entry.attributes) || !parse_u32(f[8], entry.run_count)) {
    why = L"bad attributes or run count";
    return false;
  }
  complete_entry(entry);
  return true;
}

void add_found(const std::wstring& dir, const WIN32_FIND_DATAW& found, std::vector<Entry>& out) {
  Entry entry;
  entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.path = dir;
  entry.name = found.cFileName;
  auto filetime = [](const FILETIME& t) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // A folder's size is not in its find data; the service reports none.
  entry.size = entry.folder
                   ? NO_VALUE
                   : (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  entry.created = filetime(found.ftCreationTime);
  entry.modified = filetime(found.ftLastWriteTime);
  entry.accessed = filetime(found.ftLastAccessTime);
  entry.attributes = found.dwFileAttributes;
  complete_entry(entry);
  out.push_back(std::move(entry));
}

// Lists a whole folder before descending, so only one search handle is open at a time however deep
// the tree is.
void index_tree(const std::wstring& dir, std::vector<Entry>& out) {
  std::wstring pattern = dir + (dir.ends_with(L'\\') ? L"*" : L"\\*");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  // A folder that cannot be listed adds nothing and does not stop the walk.
  if (find == INVALID_HANDLE_VALUE) return;
  // Holds copies of the paths, because the recursion appends to out and may move its entries.
  std::vector<std::wstring> subfolders;
  do {
    std::wstring_view name = found.cFileName;
    // In a do-while, continue still evaluates the condition, so FindNextFileW moves on. The cap
    // counts the whole tree, not this folder.
    if (name == L"." || name == L".." || out.size() >= kMaxIndexed) continue;
    add_found(dir, found, out);
    // Reparse points may loop back up the tree.
    if (out.back().folder && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      subfolders.push_back(out.back().full);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  for (const std::wstring& sub : subfolders) index_tree(sub, out);
}

}  // namespace

// Joins with exactly one backslash: path "C:\x" and name "a.txt" give "C:\x\a.txt", path "C:\"
// gives "C:\a.txt", and an empty path leaves the name alone.
void complete_entry(Entry& entry) {
  if (entry.path.empty()) {
    entry.full = entry.name;
  } else if (entry.path.ends_with(L'\\')) {
    entry.full = entry.path + entry.name;
  } else {
    entry.full = entry.path + L"\\" + entry.name;
  }
  std::size_t dot = entry.name.rfind(L'.');
  // Only the part after the last dot counts: "a.tar.gz" gives "gz", ".profile" gives "profile",
  // and a folder named "v1.2" gives nothing.
  entry.extension = entry.folder || dot == std::wstring::npos ? L"" : entry.name.substr(dot + 1);
}

bool parse_fixture(std::string_view utf8, std::vector<Entry>& entries, std::wstring& error) {
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first field.
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  std::wstring text = wtf8_to_wide(utf8);
  // The lines are views into text, so text has to stay alive and unchanged through the loop.
  std::vector<std::wstring_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Skipped lines still advance i, which keeps the line number in an error true to the file.
    if (lines[i].empty() || lines[i][0] == L'#') continue;
    Entry entry;
    std::wstring why;
    if (!parse_line(lines[i], entry, why)) {
      error = L"fixture line " + std::to_wstring(i + 1) + L": " + why;
      return false;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

bool load_fixture_file(const std::wstring& file, std::vector<Entry>& entries, std::wstring& error) {
  std::string bytes;
  if (!read_file(file, bytes)) {
    error = L"cannot open the fixture " + file;
    return false;
  }
  return parse_fixture(bytes, entries, error);
}

bool index_folder(const std::wstring& dir, std::vector<Entry>& entries, std::wstring& error) {
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(dir.c_str(), MAX_PATH * 4, full, nullptr);
  DWORD attributes = length ? GetFileAttributesW(full) : INVALID_FILE_ATTRIBUTES;
  if (length == 0 || length >= MAX_PATH * 4 || attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = L"not a folder: " + dir;
    return false;
  }
  // The path is absolute by now, so the entries' paths do not depend on how dir was written. The
  // root folder itself gets no entry, only what lies below it.
  std::wstring root = full;
  // Entries' paths carry no trailing backslash except at a drive root.
  while (root.size() > 3 && root.ends_with(L'\\')) root.pop_back();
  index_tree(root, entries);
  return true;
}

}  // namespace sim
