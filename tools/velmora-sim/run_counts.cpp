#include "run_counts.h"

#include <windows.h>

#include "text.h"

namespace sim {

void RunCounts::open(const std::wstring& file) {
  file_ = file;
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  std::wstring text = utf8_to_wide(bytes);
  std::wstring_view rest = text;
  while (!rest.empty()) {
    std::size_t end = rest.find(L'\n');
    std::wstring_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::wstring_view::npos ? rest.size() : end + 1);
    if (line.ends_with(L'\r')) line.remove_suffix(1);
    std::size_t tab = line.find(L'\t');
    std::uint32_t count = 0;
    if (tab != std::wstring_view::npos && parse_u32(line.substr(0, tab), count)) {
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
