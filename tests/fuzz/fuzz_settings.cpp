// The input's lines are the values of the 23 settings keys, in key order
// (missing lines: missing keys). Loading must keep the option invariants;
// what a save writes must load back to the same options and save again to
// the same values.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "fake_os.h"
#include "fuzz_input.h"
#include "model/options.h"
#include "settings/settings.h"

namespace {

// Turns each input into a settings section held in the fake's state, then takes it through load,
// save, load and save. Both loads are checked against the option invariants. The two option sets
// are compared field by field, and the two saved sections as whole maps. Entry order decides which
// input line feeds which key, so reordering this table changes what an existing input means.
constexpr const char* kKeys[] = {"sort",
                                 "sort_ascending",
                                 "instance",
                                 "highlight_color",
                                 "highlight",
                                 "match_whole_word",
                                 "match_path",
                                 "match_case",
                                 "match_diacritics",
                                 "columns",
                                 "size_leading_zero",
                                 "run_count_leading_zero",
                                 "digit_grouping",
                                 "offset",
                                 "max_results",
                                 "timeout",
                                 "column_colors",
                                 "size_format",
                                 "date_format",
                                 "pause",
                                 "empty_search_help",
                                 "hide_empty_search_results",
                                 "column_widths"};

using Section = std::map<std::string, std::string>;

// Hands out a reference into the fake's state, so a later save shows through it; keep a copy to
// compare against.
Section& section() { return fake::state().profiles[qz::settings_file_path()]["QZ"]; }

void check_invariants(const qz::Options& o) {
  // The count is bounded first because the loop below indexes by it.
  fuzz::require(o.columns.count >= 0 && o.columns.count <= qz::COLUMN_COUNT);
  bool seen[qz::COLUMN_COUNT] = {};
  for (int c = 0; c < o.columns.count; ++c) {
    // The range test must come before the look-up in seen, which an id out of range would overrun.
    fuzz::require(o.columns.ids[c] < qz::COLUMN_COUNT && !seen[o.columns.ids[c]]);
    seen[o.columns.ids[c]] = true;
  }
  for (std::int32_t width : o.column_widths) fuzz::require(width >= 0 && width <= 200);
  // A zero in the last unit keeps the string views built from instance inside the array.
  fuzz::require(o.instance[qz::TEXT_FIELD_UNITS - 1] == 0);
}

bool same_numbers(const qz::Options& a, const qz::Options& b) {
  return a.sort == b.sort && a.sort_ascending == b.sort_ascending &&
         a.highlight_color == b.highlight_color && a.highlight == b.highlight &&
         a.match_whole_word == b.match_whole_word && a.match_path == b.match_path &&
         a.match_case == b.match_case && a.match_diacritics == b.match_diacritics &&
         a.size_leading_zero == b.size_leading_zero &&
         a.run_count_leading_zero == b.run_count_leading_zero &&
         a.digit_grouping == b.digit_grouping && a.offset == b.offset &&
         a.max_results == b.max_results && a.timeout == b.timeout &&
         a.size_format == b.size_format && a.date_format == b.date_format && a.pause == b.pause &&
         a.empty_search_help == b.empty_search_help &&
         a.hide_empty_search_results == b.hide_empty_search_results;
}

bool same_lists(const qz::Options& a, const qz::Options& b) {
  // Only the ids in use are compared, 12 bytes for a count of 3, so leftovers past the count don't
  // matter. A negative count would become a huge length here; check_invariants has ruled that out.
  const std::size_t ids = sizeof(std::uint32_t) * static_cast<std::size_t>(a.columns.count);
  return a.columns.count == b.columns.count &&
         std::memcmp(a.columns.ids, b.columns.ids, ids) == 0 &&
         a.column_widths == b.column_widths &&
         std::memcmp(a.column_colors, b.column_colors, sizeof a.column_colors) == 0 &&
         std::memcmp(a.column_color_set, b.column_color_set, sizeof a.column_color_set) == 0;
}

// Each load fills a fresh Options, so the second can't inherit values from the first.
std::unique_ptr<qz::Options> load() {
  auto options = std::make_unique<qz::Options>();
  qz::load_settings_file(*options);
  check_invariants(*options);
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fake::reset();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // "5\n\n1" sets sort to "5", sort_ascending to an empty value and instance to "1", and leaves
  // the other 20 keys missing. Lines beyond the last key are ignored.
  for (const char* key : kKeys) {
    if (text.empty()) break;
    const std::size_t end = std::min(text.size(), text.find('\n'));
    section()[key] = std::string(text.substr(0, end));
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  // An ExitCalled ends the input as a pass, skipping the remaining checks; a failed require
  // aborts, so the catch can't hide it.
  try {
    const auto first = load();
    fuzz::require(qz::save_settings_file(*first));
    // Copied before the second save overwrites the section.
    const Section saved = section();
    const auto second = load();
    fuzz::require(same_numbers(*first, *second) && same_lists(*first, *second));
    fuzz::require(qz::save_settings_file(*second));
    // What a save writes comes back whole, a name of 259 units in letters
    // of three bytes included.
    fuzz::require(std::u16string_view(first->instance) == std::u16string_view(second->instance));
    fuzz::require(section() == saved);
  } catch (const fake::ExitCalled&) {
  }
  return 0;
}
