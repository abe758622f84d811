// The test double's profile (INI) routines over values kept in memory.
#include <algorithm>

#include "fake_os.h"

namespace os {

// A missing file, section or key gives 0 and an empty value, just as a stored empty value does.
// Null names are looked up as empty strings.
std::uint32_t profile_read(const char* path, const char* section, const char* key,
                           std::string& value) {
  value.clear();
  const auto& profiles = fake::state().profiles;
  const auto file = profiles.find(path ? path : "");
  if (file == profiles.end()) return 0;
  const auto part = file->second.find(section ? section : "");
  if (part == file->second.end()) return 0;
  const auto entry = part->second.find(key ? key : "");
  if (entry == part->second.end()) return 0;
  // The buffer keeps all but one byte for the terminator.
  value = entry->second.substr(0, os::PROFILE_VALUE_BYTES - 1);
  return static_cast<std::uint32_t>(value.size());
}

bool profile_write(const char* path, const char* section, const char* key, const char* value) {
  auto& s = fake::state();
  const std::string file = path ? path : "";
  // A refused write returns before anything is recorded, so profile_writes holds accepted writes
  // only.
  if (s.profile_write_fails || file.empty() || s.folders.count(file) != 0 || !section || !key) {
    return false;
  }
  // A deletion is logged too, and looks the same as writing an empty value: "section/key=".
  s.profile_writes.push_back(std::string(section) + "/" + key + "=" + (value ? value : ""));
  auto& order = s.profile_order[file];
  const std::string name = std::string(section) + "/" + key;
  if (value == nullptr) {
    // A null value deletes the key.
    s.profiles[file][section].erase(key);
    // The name must leave the order along with the key, since ini_text looks up each ordered name
    // with at(), which throws on a missing key. A later write then puts the key last.
    order.erase(std::remove(order.begin(), order.end(), name), order.end());
    return true;
  }
  // Rewriting an existing key keeps its first place.
  if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  s.profiles[file][section][key] = value;
  return true;
}

}  // namespace os

namespace fake {

std::string ini_text(const std::string& path) {
  const auto& s = state();
  const auto file = s.profiles.find(path);
  if (file == s.profiles.end()) return {};
  // Keys written through profile_write come in write order, keys a test put
  // in directly follow in map order.
  std::vector<std::pair<std::string, std::string>> keys;
  if (const auto order = s.profile_order.find(path); order != s.profile_order.end()) {
    for (const auto& name : order->second) {
      // The split is at the first slash, so a key may contain one but a section name may not.
      const auto slash = name.find('/');
      keys.emplace_back(name.substr(0, slash), name.substr(slash + 1));
    }
  }
  for (const auto& [section, values] : file->second) {
    for (const auto& [key, value] : values) {
      // Keys already taken from the write order are skipped, so none is printed twice.
      if (std::find(keys.begin(), keys.end(), std::pair(section, key)) == keys.end()) {
        keys.emplace_back(section, key);
      }
    }
  }
  // Sections come in the order of their first key, and one without keys gets no header. Writes to
  // A/x, B/y, A/z print [A] with x and z, then [B] with y.
  std::vector<std::string> sections;
  for (const auto& k : keys) {
    if (std::find(sections.begin(), sections.end(), k.first) == sections.end()) {
      sections.push_back(k.first);
    }
  }
  std::string text;
  for (const auto& section : sections) {
    text += "[" + section + "]\r\n";
    for (const auto& [sec, key] : keys) {
      if (sec == section) text += key + "=" + file->second.at(sec).at(key) + "\r\n";
    }
  }
  return text;
}

}  // namespace fake
