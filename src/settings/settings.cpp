// STUB: replaced by the front-end work.
#include "settings/settings.h"
namespace qz {
std::string settings_file_path() { return {}; }
void load_settings_file(Options&) {}
bool save_settings_file(const Options&) { return true; }
void clear_settings_file() {}
}  // namespace qz
