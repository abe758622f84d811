// The golden files under tests/golden: exact bytes that qz writes, shared
// with the end-to-end tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace golden {

// The whole file, or an empty text when it cannot be read (which no golden
// is, so a comparison with it fails).
inline std::string read(const char* name) {
  std::ifstream file(std::string(QZ_GOLDEN_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using Setting = std::pair<std::string, std::string>;

// The keys of qz-defaults.ini, the settings file that saving the defaults
// writes, in file order: key and value.
inline std::vector<Setting> default_settings() {
  const std::string text = read("qz-defaults.ini");
  std::vector<Setting> keys;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos)
      keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return keys;
}

// One key's value in qz-defaults.ini; empty when it has none.
inline std::string default_setting(const std::string& key) {
  for (const Setting& setting : default_settings()) {
    if (setting.first == key) return setting.second;
  }
  return {};
}

// A list value ("column_widths", "column_colors") with the elements at the
// given places replaced.
inline std::string with_elements(std::string list,
                                 const std::vector<std::pair<std::size_t, std::string>>& changes) {
  std::vector<std::string> elements;
  for (std::size_t at = 0;;) {
    const std::size_t comma = list.find(',', at);
    elements.push_back(list.substr(at, comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  for (const auto& [place, value] : changes) elements.at(place) = value;
  list.clear();
  for (std::size_t i = 0; i < elements.size(); ++i) list += (i ? "," : "") + elements[i];
  return list;
}

}  // namespace golden
