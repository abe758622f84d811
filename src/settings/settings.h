// The settings file qz.ini beside the executable, section "QZ".
#pragma once

#include <cstdint>
#include <string>

namespace qz {

struct Options;

std::string settings_file_path();
void load_settings_file(Options& options);
// Writes all 23 keys; false when a profile write failed.
bool save_settings_file(const Options& options);
// -clear-settings: deletes the file; false when it exists and stays.
bool clear_settings_file();

// One key each. The writers return false when the profile write failed (a
// text that converts to nothing writes no key and counts as written).
bool write_number_setting(const char* key, std::uint32_t value, const std::string& path);
bool write_text_setting(const char* key, const char16_t* text, const std::string& path);
// Into a 260-unit buffer; 1 when a non-empty value was read and converted.
int read_text_setting(const char* key, char16_t* buffer, const std::string& path);
// 1 and the number stored when the text was read; else 0, place unchanged.
int read_number_setting(const char* key, std::uint32_t& place, const std::string& path);

}  // namespace qz
