// The settings file qz.ini beside the executable: location, load, save,
// clear. The 23 keys are one table, read and written in its order.
#include "settings/settings.h"

#include <string>

#include "model/options.h"
#include "platform/os.h"
#include "settings/setting_lists.h"

namespace qz {
namespace {

enum class Form {
  NUMBER,
  SIGNED_NUMBER,
  SIZE_FORMAT,
  DATE_FORMAT,
  INSTANCE,
  COLUMNS,
  COLORS,
  WIDTHS
};

// One row of the table. The form decides which member pointer is followed, and it is followed
// without a null check: NUMBER needs number, SIGNED_NUMBER needs signed_number, the other forms
// use neither.
struct Key {
  const char* name;
  Form form;
  std::uint32_t Options::*number = nullptr;
  std::int32_t Options::*signed_number = nullptr;
};

const Key kKeys[] = {
    {"sort", Form::NUMBER, &Options::sort},
    {"sort_ascending", Form::SIGNED_NUMBER, nullptr, &Options::sort_ascending},
    {"instance", Form::INSTANCE},
    {"highlight_color", Form::NUMBER, &Options::highlight_color},
    {"highlight", Form::NUMBER, &Options::highlight},
    {"match_whole_word", Form::NUMBER, &Options::match_whole_word},
    {"match_path", Form::NUMBER, &Options::match_path},
    {"match_case", Form::NUMBER, &Options::match_case},
    {"match_diacritics", Form::NUMBER, &Options::match_diacritics},
    {"columns", Form::COLUMNS},
    {"size_leading_zero", Form::NUMBER, &Options::size_leading_zero},
    {"run_count_leading_zero", Form::NUMBER, &Options::run_count_leading_zero},
    {"digit_grouping", Form::NUMBER, &Options::digit_grouping},
    {"offset", Form::NUMBER, &Options::offset},
    {"max_results", Form::NUMBER, &Options::max_results},
    {"timeout", Form::NUMBER, &Options::timeout},
    {"column_colors", Form::COLORS},
    {"size_format", Form::SIZE_FORMAT},
    {"date_format", Form::DATE_FORMAT},
    {"pause", Form::NUMBER, &Options::pause},
    {"empty_search_help", Form::NUMBER, &Options::empty_search_help},
    {"hide_empty_search_results", Form::NUMBER, &Options::hide_empty_search_results},
    {"column_widths", Form::WIDTHS},
};

// A value kept as another type than the number it is saved as: the number
// read, as that type. The formats keep any number.
template <typename Value>
void read_as_number(const char* key, Value& place, const std::string& path) {
  auto number = static_cast<std::uint32_t>(place);
  if (read_number_setting(key, number, path) != 0) place = static_cast<Value>(number);
}

void load_key(Options& options, const Key& key, const std::string& path) {
  char16_t value[TEXT_FIELD_UNITS] = {};
  switch (key.form) {
    case Form::NUMBER:
      read_number_setting(key.name, options.*key.number, path);
      return;
    case Form::SIGNED_NUMBER:
      return read_as_number(key.name, options.*key.signed_number, path);
    case Form::SIZE_FORMAT:
      return read_as_number(key.name, options.size_format, path);
    case Form::DATE_FORMAT:
      return read_as_number(key.name, options.date_format, path);
    case Form::INSTANCE:
      read_text_setting(key.name, options.instance, path);
      return;
    case Form::COLUMNS:
      if (read_text_setting(key.name, value, path) != 0) load_columns_value(options, value);
      return;
    case Form::COLORS:
      if (read_text_setting(key.name, value, path) != 0) load_colors_value(options, value);
      return;
    case Form::WIDTHS:
      if (read_text_setting(key.name, value, path) != 0) load_widths_value(options, value);
      return;
  }
}

bool save_key(const Options& options, const Key& key, const std::string& path) {
  char16_t value[TEXT_FIELD_UNITS] = {};
  switch (key.form) {
    case Form::NUMBER:
      return write_number_setting(key.name, options.*key.number, path);
    case Form::SIGNED_NUMBER:
      return write_number_setting(key.name, static_cast<std::uint32_t>(options.*key.signed_number),
                                  path);
    case Form::SIZE_FORMAT:
      return write_number_setting(key.name, options.size_format, path);
    case Form::DATE_FORMAT:
      return write_number_setting(key.name, options.date_format, path);
    case Form::INSTANCE:
      return write_text_setting(key.name, options.instance, path);
    case Form::COLUMNS:
      build_columns_value(options, value);
      break;
    case Form::COLORS:
      build_colors_value(options, value);
      break;
    case Form::WIDTHS:
      build_widths_value(options, value);
      break;
  }
  return write_text_setting(key.name, value, path);
}

// The profile routines take an ANSI path. A name outside the ANSI code page
// has an ANSI form of look-alikes or '?', and a path past 259 bytes is cut:
// either may name another folder, with a qz.ini of its own. Only an ANSI
// path that reads back as the executable's own is used.
bool is_the_executables_path(const std::string& ansi) {
  const std::u16string wide = os::module_path();
  if (ansi.empty() || wide.empty()) return false;
  std::u16string back(ansi.size(), u'\0');
  const int units = os::multibyte_to_wide(os::CP_ANSI, ansi.data(), static_cast<int>(ansi.size()),
                                          back.data(), static_cast<int>(back.size()));
  if (units <= 0) return false;
  back.resize(static_cast<std::size_t>(units));
  return back == wide;
}

}  // namespace

std::string settings_file_path() {
  const std::string executable = os::module_path_ansi();
  if (!is_the_executables_path(executable)) return {};
  return os::combine_path_ansi(os::remove_file_spec_ansi(executable), "qz.ini");
}

// An empty path names no file: the profile routines would look for one in
// the system's own folder instead.
void load_settings_file(Options& options) {
  const std::string path = settings_file_path();
  if (path.empty()) return;
  for (const Key& key : kKeys) load_key(options, key, path);
}

bool save_settings_file(const Options& options) {
  const std::string path = settings_file_path();
  if (path.empty()) return false;
  // save_key stands left of && below so that it runs even when all_written is already false; the
  // other way round, the first failure would stop the writing.
  bool all_written = true;
  // Every key is still attempted after a failure, so that as much as
  // possible reaches the file.
  for (const Key& key : kKeys) all_written = save_key(options, key, path) && all_written;
  return all_written;
}

bool clear_settings_file() {
  const std::string path = settings_file_path();
  // No file is as good as a deleted one.
  return path.empty() || os::delete_file_ansi(path.c_str()) != os::DeleteResult::FAILED;
}

}  // namespace qz
