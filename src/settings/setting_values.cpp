// Reading and writing one key of the settings file: numbers and texts.
#include <charconv>
#include <vector>

#include "base/text_ops.h"
#include "model/options.h"
#include "platform/os.h"
#include "settings/settings.h"

namespace qz {
namespace {

constexpr const char* kSection = "QZ";

}  // namespace

bool write_number_setting(const char* key, std::uint32_t value, const std::string& path) {
  char text[256] = {};
  std::to_chars(text, text + sizeof text - 1, value);
  return os::profile_write(path.c_str(), kSection, key, text);
}

bool write_text_setting(const char* key, const char16_t* text, const std::string& path) {
  const int bytes = os::wide_to_multibyte(os::CP_UTF8_CODE, text, -1, nullptr, 0);
  if (bytes <= 0) return true;
  std::vector<char> utf8(static_cast<std::size_t>(bytes));
  if (os::wide_to_multibyte(os::CP_UTF8_CODE, text, -1, utf8.data(), bytes) <= 0) return true;
  return os::profile_write(path.c_str(), kSection, key, utf8.data());
}

int read_text_setting(const char* key, char16_t* buffer, const std::string& path) {
  std::string value;
  if (os::profile_read(path.c_str(), kSection, key, value) == 0 || value.empty()) return 0;
  // The whole value is converted, then cut like any other text field: a
  // name of 259 units that takes more than 259 bytes in UTF-8 loads whole.
  // Converted aside first: a failed conversion leaves the buffer as it was.
  std::vector<char16_t> converted(value.size() + 1);
  const int units =
      os::multibyte_to_wide(os::CP_UTF8_CODE, value.c_str(), static_cast<int>(value.size()) + 1,
                            converted.data(), static_cast<int>(converted.size()));
  if (units <= 0) return 0;
  converted.back() = 0;
  // A cut never leaves half a surrogate pair, which would not save back.
  constexpr std::size_t kLast = TEXT_FIELD_UNITS - 2;
  const std::size_t length = static_cast<std::size_t>(units) - 1;
  if (length > kLast + 1 && converted[kLast] >= 0xD800 && converted[kLast] < 0xDC00) {
    converted[kLast] = 0;
  }
  copy_limited(buffer, converted.data());
  return 1;
}

int read_number_setting(const char* key, std::uint32_t& place, const std::string& path) {
  char16_t text[TEXT_FIELD_UNITS] = {};
  if (read_text_setting(key, text, path) == 0) return 0;
  place = parse_number(text);
  return 1;
}

}  // namespace qz
