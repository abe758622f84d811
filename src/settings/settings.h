// The settings file qz.ini beside the executable, section "QZ".
#pragma once

#include <string>

namespace qz {

struct Options;

std::string settings_file_path();
void load_settings_file(Options& options);
// Writes all 23 keys; false when a profile write failed.
bool save_settings_file(const Options& options);
// -clear-settings: deletes the file, result not examined.
void clear_settings_file();

}  // namespace qz
