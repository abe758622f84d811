// The entries the stand-in searches: from a fixture or from a real folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A size or date with all bits set: the service has no value.
inline constexpr std::uint64_t NO_VALUE = ~0ull;

struct Entry {
  bool folder = false;
  std::wstring path;  // the folder holding the entry; empty for a drive root
  std::wstring name;
  std::wstring full;  // path and name
  std::wstring extension;
  std::uint64_t size = NO_VALUE;
  std::uint64_t created = NO_VALUE, modified = NO_VALUE, accessed = NO_VALUE;
  std::uint32_t attributes = 0;
  std::uint32_t run_count = 0;
  std::uint64_t date_run = NO_VALUE, recently_changed = NO_VALUE;
};

// Fills full and extension from path and name.
void complete_entry(Entry& entry);

// Lines of "kind path name size created modified accessed attributes
// run_count date_run recently_changed", tab-separated, UTF-8.
bool parse_fixture(std::string_view utf8, std::vector<Entry>& entries, std::wstring& error);
bool load_fixture_file(const std::wstring& file, std::vector<Entry>& entries, std::wstring& error);

// Every file and folder below dir, recursively.
bool index_folder(const std::wstring& dir, std::vector<Entry>& entries, std::wstring& error);

// The fixture shipped with the tool (generated from fixture.tsv).
extern const unsigned char embedded_fixture[];
extern const std::size_t embedded_fixture_size;

}  // namespace sim
