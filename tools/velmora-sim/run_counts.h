// Run counts kept in a file, one "count<TAB>filename" line each (UTF-8).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database.h"

namespace sim {

class RunCounts {
 public:
  // Reads the file if it exists; later changes are written back to it.
  void open(const std::wstring& file);

  // The count stored for the name exactly as given.
  bool find(const std::wstring& name, std::uint32_t& count) const;
  // The stored count, else that of a database entry of that full name, else 0.
  std::uint32_t current(const std::wstring& name, const std::vector<Entry>& entries) const;
  void set(const std::wstring& name, std::uint32_t count);

  // The run count an entry shows in result lists.
  std::uint32_t of(const Entry& entry) const;

 private:
  void save() const;

  std::wstring file_;
  std::map<std::wstring, std::uint32_t> counts_;
};

}  // namespace sim
