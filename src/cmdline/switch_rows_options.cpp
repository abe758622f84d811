// Switch rows for matching, output formats, numbers and paging, settings,
// sorting and the result window.
#include "base/text_ops.h"
#include "cmdline/help_text.h"
#include "cmdline/switch_rows.h"
#include "model/fatal.h"
#include "model/formats.h"
#include "model/search_text.h"
#include "settings/settings.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"

namespace qz::switches {
namespace {

using P = Parameter;

void regex(Context& c, std::uint32_t) { append_search_item(c.options, u"regex:", c.text); }

void instance(Context& c, std::uint32_t) { copy_limited(c.options.instance, c.text); }

void ignore(Context&, std::uint32_t) {}

void output_format(Context& c, std::uint32_t format) {
  c.options.output_format = static_cast<OutputFormat>(format);
}

// The format is taken only once the file exists (export_open ends the run
// with error 5 otherwise).
void export_to(Context& c, std::uint32_t format) {
  export_open(c.out.exporter, c.text);
  output_format(c, format);
}

void empty_search_help(Context& c, std::uint32_t) {
  c.options.empty_search_help = 1;
  c.options.hide_empty_search_results = 0;
}

void hide_empty_search_results(Context& c, std::uint32_t) {
  c.options.hide_empty_search_results = 1;
  c.options.empty_search_help = 0;
}

void clear_settings(Context& c, std::uint32_t) {
  if (!clear_settings_file()) fatal_exit(ERROR_SAVE_SETTINGS);
  write_text(c.out.console, u"Settings saved.\r\n");
  c.result = TokenResult::END_RUN;
}

// Like -clear-settings it ends the run where it stands: nothing after it is
// read, an earlier -save-settings is not carried out and no query is sent.
void show_version(Context& c, std::uint32_t) {
  print_version(c.out.console);
  c.result = TokenResult::END_RUN;
}

template <std::uint32_t Sort, std::int32_t Ascending>
void dir_sort(Context& c, std::uint32_t) {
  c.options.sort = Sort;
  c.options.sort_ascending = Ascending;
}

void path_filter(Context& c, std::uint32_t kind) {
  if (!append_path_filter(c.options, static_cast<PathFilter>(kind), c.text)) {
    fatal_exit(ERROR_EXPECTED_PARAMETER);
  }
}

void filter(Context& c, std::uint32_t folders) {
  append_filter(c.options, folders != 0 ? u"folder:" : u"file:");
}

const Row kSearchSyntax[] = {
    {{u"r", u"regex"}, P::TOKEN, regex},
    {{u"i", u"case"}, P::NONE, set<&Options::match_case, 1>},
    {{u"no-i", u"no-case"}, P::NONE, set<&Options::match_case, 0>},
    {{u"a", u"diacritics"}, P::NONE, set<&Options::match_diacritics, 1>},
    {{u"no-a", u"no-diacritics"}, P::NONE, set<&Options::match_diacritics, 0>},
    {{u"instance"}, P::TEXT, instance},
    {{u"connect"}, P::TEXT, ignore},
    {{u"highlight-color"}, P::NUMBER, store_number<&Options::highlight_color>},
    {{u"highlight"}, P::NONE, set<&Options::highlight, 1>},
    {{u"no-highlight"}, P::NONE, set<&Options::highlight, 0>},
};

// Each exported format's two rows, in the format table's order. No two of
// their patterns accept the same token, so the order within the group
// decides nothing.
constexpr int EXPORTED_FORMATS = [] {
  int count = 0;
  for (const FormatInfo& format : format_table) count += format.exported ? 1 : 0;
  return count;
}();

constexpr std::array<Row, 2 * EXPORTED_FORMATS> kOutputFormats = [] {
  std::array<Row, 2 * EXPORTED_FORMATS> rows{};
  std::size_t next = 0;
  for (const FormatInfo& format : format_table) {
    if (!format.exported) continue;
    const auto id = static_cast<std::uint32_t>(format.id);
    rows[next++] = Row{{format.switch_name}, P::NONE, output_format, id};
    rows[next++] = Row{{format.export_switch}, P::TEXT, export_to, id};
  }
  return rows;
}();

const Row kMatching[] = {
    {{u"w", u"ww", u"whole-word", u"whole-words"}, P::NONE, set<&Options::match_whole_word, 1>},
    {{u"no-w", u"no-ww", u"no-whole-word", u"no-whole-words"},
     P::NONE,
     set<&Options::match_whole_word, 0>},
    {{u"p", u"match-path"}, P::NONE, set<&Options::match_path, 1>},
    {{u"no-p"}, P::NONE, set<&Options::match_path, 0>},
};

const Row kNumbersAndSettings[] = {
    {{u"size-leading-zero"}, P::NONE, set<&Options::size_leading_zero, 1>},
    {{u"no-size-leading-zero"}, P::NONE, set<&Options::size_leading_zero, 0>},
    {{u"run-count-leading-zero"}, P::NONE, set<&Options::run_count_leading_zero, 1>},
    {{u"no-run-count-leading-zero"}, P::NONE, set<&Options::run_count_leading_zero, 0>},
    {{u"no-digit-grouping"}, P::NONE, set<&Options::digit_grouping, 0>},
    {{u"digit-grouping"}, P::NONE, set<&Options::digit_grouping, 1>},
    {{u"size-format"}, P::NUMBER, store_number<&Options::size_format>},
    {{u"date-format"}, P::NUMBER, store_number<&Options::date_format>},
    {{u"pause", u"more"}, P::NONE, set<&Options::pause, 1>},
    {{u"no-pause", u"no-more"}, P::NONE, set<&Options::pause, 0>},
    {{u"empty-search-help"}, P::NONE, empty_search_help},
    {{u"no-empty-search-help"}, P::NONE, set<&Options::empty_search_help, 0>},
    {{u"hide-empty-search-results"}, P::NONE, hide_empty_search_results},
    {{u"no-hide-empty-search-results"}, P::NONE, set<&Options::hide_empty_search_results, 0>},
    {{u"save-settings"}, P::NONE, set<&Options::save_settings, 1>},
    {{u"clear-settings"}, P::NONE, clear_settings},
    {{u"version"}, P::NONE, show_version},
};

// The "sort-<name>" family is tested between these rows and the DIR sorts.
const Row kSort[] = {
    {{u"sort-ascending"}, P::NONE, set<&Options::sort_ascending, 1>},
    {{u"sort-descending"}, P::NONE, set<&Options::sort_ascending, -1>},
    {{u"sort"}, P::TEXT, sort_by_name},
    {{u"ipc1"}, P::NONE, set<&Options::ipc_versions, 1>},
    {{u"ipc2"}, P::NONE, set<&Options::ipc_versions, 2>},
};

// /on also matches "o-n": the form without the dash comes first and wins.
const Row kDirSorts[] = {
    {{u"on"}, P::NONE, dir_sort<1, 1>},        {{u"o-n"}, P::NONE, dir_sort<2, -1>},
    {{u"os"}, P::NONE, dir_sort<5, 1>},        {{u"o-s"}, P::NONE, dir_sort<6, -1>},
    {{u"oe"}, P::NONE, dir_sort<7, 1>},        {{u"o-e"}, P::NONE, dir_sort<8, -1>},
    {{u"od"}, P::NONE, dir_sort<13, 1>},       {{u"o-d"}, P::NONE, dir_sort<14, -1>},
    {{u"s"}, P::NONE, set<&Options::sort, 3>},
};

// -ad also matches "a-d": "ad" comes first, so only -a-d means files.
const Row kResultWindow[] = {
    {{u"n", u"max-results"}, P::NUMBER, store_number<&Options::max_results>},
    {{u"o", u"offset"}, P::NUMBER, store_number<&Options::offset>},
    {{u"path"}, P::TEXT, path_filter, static_cast<std::uint32_t>(PathFilter::PATH)},
    {{u"parent-path"}, P::TEXT, path_filter, static_cast<std::uint32_t>(PathFilter::PARENT_PATH)},
    {{u"parent"}, P::TEXT, path_filter, static_cast<std::uint32_t>(PathFilter::PARENT)},
    {{u"time-out"}, P::NUMBER, store_number<&Options::timeout>},
    {{u"no-time-out"}, P::NONE, set<&Options::timeout, 0>},
    {{u"reply-time-out"}, P::NUMBER, store_number<&Options::reply_timeout>},
    {{u"no-reply-time-out"}, P::NONE, set<&Options::reply_timeout, 0>},
    {{u"ad"}, P::NONE, filter, 1},
    {{u"a-d"}, P::NONE, filter, 0},
    {{u"get-result-count"}, P::NONE, set<&Options::get_result_count, 1>},
};

}  // namespace

std::span<const Row> search_syntax_rows() { return kSearchSyntax; }
std::span<const Row> output_format_rows() { return kOutputFormats; }
std::span<const Row> matching_rows() { return kMatching; }
std::span<const Row> number_and_settings_rows() { return kNumbersAndSettings; }
std::span<const Row> sort_rows() { return kSort; }
std::span<const Row> dir_sort_rows() { return kDirSorts; }
std::span<const Row> result_window_rows() { return kResultWindow; }

}  // namespace qz::switches
