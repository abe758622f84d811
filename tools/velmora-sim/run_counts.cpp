/*
 * Keeps run counts in a map keyed by the exact name, case included, and mirrors the map to a text
 * file. open loads the file and must come before set, which rewrites the whole file after each
 * change. Lookups prefer a stored count to the one in the database entry.
 */
#include "run_counts.h"

#include <windows.h>

#include "text.h"

namespace sim {

void RunCounts::open(const std::wstring& file) {
  file_ = file;
  std::string bytes;
  // The path is already stored, so even when nothing can be read a later set can create the file.
  if (!read_file(file, bytes)) return;
  std::wstring text = utf8_to_wide(bytes);
  for (std::wstring_view line : split_lines(text)) {
    std::size_t tab = line.find(L'\t');
    std::uint32_t count = 0;
    if (tab != std::wstring_view::npos && parse_u32(line.substr(0, tab), count)) {
      // Lines without a tab or a valid number are skipped; of two lines with the same name the
      // later one wins.
      counts_[std::wstring(line.substr(tab + 1))] = count;
    }
  }
}

bool RunCounts::find(const std::wstring& name, std::uint32_t& count) const {
  auto it = counts_.find(name);
  if (it == counts_.end()) return false;
  count = it->second;
  return true;
}

std::uint32_t RunCounts::current(const std::wstring& name,
                                 const std::vector<Entry>& entries) const {
  std::uint32_t count = 0;
  if (find(name, count)) return count;
  for (const Entry& entry : entries) {
    if (entry.full == name) return entry.run_count;
  }
  return 0;
}

void RunCounts::set(const std::wstring& name, std::uint32_t count) {
  counts_[name] = count;
  save();
}

std::uint32_t RunCounts::of(const Entry& entry) const {
  std::uint32_t count = entry.run_count;
  // When nothing is stored, find leaves count untouched and the entry's own value remains.
  find(entry.full, count);
  return count;
}

void RunCounts::save() const {
  std::string bytes;
  for (const auto& [name, count] : counts_) {
    bytes += std::to_string(count) + "\t" + wide_to_utf8(name) + "\n";
  }
  HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    print_error(L"velmora-sim: cannot write the counts file " + file_);
    return;
  }
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

}  // namespace sim
