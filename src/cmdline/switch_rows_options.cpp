// Switch rows for matching, output formats, numbers and paging, settings,
// sorting and the result window, each with its lines of the help.
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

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

// The row reads its parameter as TOKEN, so quotes in the expression are still there when it is
// added to the search behind "regex:".
void regex(Context& c, std::uint32_t) { append_search_item(c.options, u"regex:", c.text); }

void instance(Context& c, std::uint32_t) { copy_limited(c.options.instance, c.text); }

// For switches that are accepted without any effect at this point. The row's parameter is still
// read: "-connect <text>" takes its text off the line, so that it does not end up in the search.
void ignore(Context&, std::uint32_t) {}

// The format's id comes from Row::arg, so the plain and the export switches of every format share
// this code.
void output_format(Context& c, std::uint32_t format) {
  c.options.output_format = static_cast<OutputFormat>(format);
}

// The format is taken only once the file exists (export_open ends the run
// with error 5 otherwise).
void export_to(Context& c, std::uint32_t format) {
  export_open(c.out.exporter, c.text);
  // "-export-csv out.csv" therefore leaves the same output_format as "-csv"; the open exporter is
  // the only difference.
  output_format(c, format);
}

// This and hide_empty_search_results exclude each other: each sets its own flag and clears the
// other, so the later switch wins. Their no- forms clear just their own flag and do not turn the
// other one on.
void empty_search_help(Context& c, std::uint32_t) {
  c.options.empty_search_help = 1;
  c.options.hide_empty_search_results = 0;
}

// The counterpart of empty_search_help; a change to one of the two has to be made in the other as
// well, or both flags could be set at once.
void hide_empty_search_results(Context& c, std::uint32_t) {
  c.options.hide_empty_search_results = 1;
  c.options.empty_search_help = 0;
}

void clear_settings(Context& c, std::uint32_t) {
  // Failure ends the process with error 9 here, so the message below is written only after the
  // file has been dealt with.
  if (!clear_settings_file()) fatal_exit(ERROR_SAVE_SETTINGS);
  write_text(c.out.console, u"Settings saved.\r\n");
  // Stops the run at this switch: the clearing is already done, and no search is to follow it.
  c.result = TokenResult::END_RUN;
}

// Like -clear-settings it ends the run where it stands: nothing after it is
// read, an earlier -save-settings is not carried out and no query is sent.
void show_version(Context& c, std::uint32_t) {
  print_version(c.out.console);
  c.result = TokenResult::END_RUN;
}

// Sort code and direction are template arguments because a row has room for only one arg. Each
// pair makes a function of its own: /os stores 5 and 1, /o-s stores 6 and -1. Both fields are
// written, so an earlier -sort-descending does not carry over into a DIR sort.
template <std::uint32_t Sort, std::int32_t Ascending>
void dir_sort(Context& c, std::uint32_t) {
  c.options.sort = Sort;
  c.options.sort_ascending = Ascending;
}

// Serves -path, -parent-path and -parent, which differ only in the PathFilter value their rows
// carry in arg. A path that append_path_filter turns down ends the run with error 4, just like a
// missing parameter.
void path_filter(Context& c, std::uint32_t kind) {
  if (!append_path_filter(c.options, static_cast<PathFilter>(kind), c.text)) {
    fatal_exit(ERROR_EXPECTED_PARAMETER);
  }
}

// The arg is 1 in the row for /ad and 0 in the row for /a-d. The choice becomes a term of the
// search text and not an option field, so it adds to what was given before it.
void filter(Context& c, std::uint32_t folders) {
  append_filter(c.options, folders != 0 ? u"folder:" : u"file:");
}

using H = HelpPlace;

// An on switch and its no- form are separate rows, since all patterns of a row share one effect.
// Both write the same field, so the later one on the command line decides: "-i -no-i" leaves
// match_case at 0.
const Row kSearchSyntax[] = {
    {{u"r", u"regex"},
     P::TOKEN,
     regex,
     {H::REGEX, u"-r <search>, -regex <search>\n\tSearch using regular expressions."}},
    {{u"i", u"case"},
     P::NONE,
     set<&Options::match_case, 1>,
     {H::CASE, u"-i, -case\n\tMatch case."}},
    {{u"no-i", u"no-case"}, P::NONE, set<&Options::match_case, 0>, UNLISTED},
    {{u"a", u"diacritics"},
     P::NONE,
     set<&Options::match_diacritics, 1>,
     {H::DIACRITICS, u"-a, -diacritics\n\tMatch diacritical marks."}},
    {{u"no-a", u"no-diacritics"}, P::NONE, set<&Options::match_diacritics, 0>, UNLISTED},
    {{u"instance"},
     P::TEXT,
     instance,
     {H::INSTANCE, u"-instance <name>\n\tConnect to the unique Velmora instance name."}},
    {{u"connect"}, P::TEXT, ignore, UNLISTED},
    {{u"highlight-color"},
     P::NUMBER,
     store_number<&Options::highlight_color>,
     {H::HIGHLIGHT_COLOR, u"-highlight-color <color>\n\tHighlight color 0-255."}},
    {{u"highlight"},
     P::NONE,
     set<&Options::highlight, 1>,
     {H::HIGHLIGHT, u"-highlight\n\tHighlight results."}},
    {{u"no-highlight"}, P::NONE, set<&Options::highlight, 0>, UNLISTED},
};

// Each exported format's two rows, in the format table's order. No two of
// their patterns accept the same token, so the order within the group
// decides nothing.
constexpr int EXPORTED_FORMATS = [] {
  // Sizes the two arrays below, whose loops must skip formats by this same test. If they took more
  // formats than are counted here, they would write past the end, which fails the build because
  // both are constants.
  int count = 0;
  for (const FormatInfo& format : format_table) count += format.exported ? 1 : 0;
  return count;
}();

// A format row's line of the help: "-csv", or "-export-csv <out.csv>".
struct FormatLine {
  // Zero-filled, so a line is terminated wherever the copied text stops, provided that it has at
  // most 47 units.
  char16_t units[48] = {};
};

// Builds the line piece by piece from the format's two names. With "csv" and "export-csv" the
// pieces are "-", "export-csv", " <out.", "csv" and ">", which make "-export-csv <out.csv>"; the
// plain form stops after "-csv".
constexpr FormatLine format_line(const FormatInfo& format, bool exported) {
  FormatLine line;
  std::size_t length = 0;
  // Copies to the current end and moves it on. It makes no check of the room left;
  // format_lines_fit covers that for the whole table.
  const auto append = [&](std::u16string_view text) {
    std::ranges::copy(text, line.units + length);
    length += text.size();
  };
  // The table's names carry no dash, because the same strings serve as switch patterns.
  append(u"-");
  if (!exported) {
    append(format.switch_name);
    return line;
  }
  append(format.export_switch);
  append(u" <out.");
  append(format.switch_name);
  append(u">");
  return line;
}

constexpr bool format_lines_fit() {
  for (const FormatInfo& format : format_table) {
    if (!format.exported) continue;
    // The 8 counts the fixed pieces: 1 for "-", 6 for " <out." and 1 for ">". For csv that is 10 +
    // 3 + 8 = 21 units. Only the export form is measured, as the plain one has just the dash and
    // the switch name. Change the 8 together with the pieces in format_line.
    const std::size_t longest = std::u16string_view(format.export_switch).size() +
                                std::u16string_view(format.switch_name).size() + 8;
    // Equal to the size is already too long, since the terminator needs a unit.
    if (longest >= std::size(FormatLine{}.units)) return false;
  }
  return true;
}
static_assert(format_lines_fit(), "a format's help line fits its FormatLine");

// Two lines for each exported format, the plain one at an even index and the export one right
// after it. The rows below point into this array, so it has to be a static constant and not a
// temporary.
constexpr std::array<FormatLine, 2 * EXPORTED_FORMATS> kFormatLines = [] {
  std::array<FormatLine, 2 * EXPORTED_FORMATS> lines{};
  std::size_t next = 0;
  for (const FormatInfo& format : format_table) {
    if (!format.exported) continue;
    lines[next++] = format_line(format, false);
    lines[next++] = format_line(format, true);
  }
  return lines;
}();

// Walks the format table just as kFormatLines does, so that one index finds both a row and its
// help line. The skip test, the order of the pair and the steps of next have to stay the same in
// both loops, or rows would show the help of another switch.
constexpr std::array<Row, 2 * EXPORTED_FORMATS> kOutputFormats = [] {
  std::array<Row, 2 * EXPORTED_FORMATS> rows{};
  std::size_t next = 0;
  for (const FormatInfo& format : format_table) {
    if (!format.exported) continue;
    // Handed over in Row::arg, and turned back into an OutputFormat by output_format.
    const auto id = static_cast<std::uint32_t>(format.id);
    rows[next] = Row{
        {format.switch_name}, P::NONE, output_format, {H::FORMAT, kFormatLines[next].units}, id};
    ++next;
    // Takes a file name as its parameter, with quotes removed, while the plain row takes none. Its
    // help goes to another place, so the help lists all the display formats together before the
    // exports.
    rows[next] =
        Row{{format.export_switch}, P::TEXT, export_to, {H::EXPORT, kFormatLines[next].units}, id};
    ++next;
  }
  return rows;
}();

// The whole-word rows use all four pattern slots; one more spelling needs a second row with the
// same effect or a larger array in Row.
const Row kMatching[] = {
    {{u"w", u"ww", u"whole-word", u"whole-words"},
     P::NONE,
     set<&Options::match_whole_word, 1>,
     {H::WHOLE_WORD, u"-w, -ww, -whole-word, -whole-words\n\tMatch whole words."}},
    {{u"no-w", u"no-ww", u"no-whole-word", u"no-whole-words"},
     P::NONE,
     set<&Options::match_whole_word, 0>,
     UNLISTED},
    {{u"p", u"match-path"},
     P::NONE,
     set<&Options::match_path, 1>,
     {H::MATCH_PATH, u"-p, -match-path\n\tMatch full path and file name."}},
    {{u"no-p"}, P::NONE, set<&Options::match_path, 0>, UNLISTED},
};

// Dashes inside a pattern are optional in what the user types, so a pattern is spelled with all of
// them: "utf-8" also takes the "-utf8" that the help shows. Most rows only set a field.
// -save-settings is one of these and merely leaves a flag for later, whereas -clear-settings and
// -version act at once and end the run.
const Row kNumbersAndSettings[] = {
    {{u"size-leading-zero"},
     P::NONE,
     set<&Options::size_leading_zero, 1>,
     {H::LEADING_ZERO, u"-size-leading-zero"}},
    {{u"no-size-leading-zero"}, P::NONE, set<&Options::size_leading_zero, 0>, UNLISTED},
    {{u"run-count-leading-zero"},
     P::NONE,
     set<&Options::run_count_leading_zero, 1>,
     {H::LEADING_ZERO, u"-run-count-leading-zero"}},
    {{u"no-run-count-leading-zero"}, P::NONE, set<&Options::run_count_leading_zero, 0>, UNLISTED},
    {{u"no-digit-grouping"},
     P::NONE,
     set<&Options::digit_grouping, 0>,
     {H::DIGIT_GROUPING, u"-no-digit-grouping\n\tDon't group numbers with commas."}},
    {{u"digit-grouping"}, P::NONE, set<&Options::digit_grouping, 1>, UNLISTED},
    {{u"size-format"},
     P::NUMBER,
     store_number<&Options::size_format>,
     {H::SIZE_FORMAT, u"-size-format <format>\n\t0=auto, 1=Bytes, 2=KB, 3=MB."}},
    {{u"date-format"},
     P::NUMBER,
     store_number<&Options::date_format>,
     {H::DATE_FORMAT, u"-date-format <format>\n\t0=auto, 1=ISO-8601, 2=FILETIME, 3=ISO-8601(UTC)"}},
    {{u"pause", u"more"},
     P::NONE,
     set<&Options::pause, 1>,
     {H::PAUSE, u"-pause, -more\n\tPause after each page of output."}},
    {{u"no-pause", u"no-more"}, P::NONE, set<&Options::pause, 0>, UNLISTED},
    {{u"empty-search-help"},
     P::NONE,
     empty_search_help,
     {H::EMPTY_SEARCH_HELP, u"-empty-search-help\n\tShow help when no search is specified."}},
    {{u"no-empty-search-help"}, P::NONE, set<&Options::empty_search_help, 0>, UNLISTED},
    {{u"hide-empty-search-results"},
     P::NONE,
     hide_empty_search_results,
     {H::HIDE_EMPTY_SEARCH_RESULTS,
      u"-hide-empty-search-results\n\tDon't show any results when there is no search."}},
    {{u"no-hide-empty-search-results"},
     P::NONE,
     set<&Options::hide_empty_search_results, 0>,
     UNLISTED},
    {{u"save-settings"}, P::NONE, set<&Options::save_settings, 1>, {H::SETTINGS}},
    {{u"clear-settings"}, P::NONE, clear_settings, {H::SETTINGS}},
    // Taken before the settings file is read (ignores_settings_file).
    {{NO_SETTINGS_SWITCH},
     P::NONE,
     ignore,
     {H::NO_SETTINGS, u"-no-settings\n\tIgnore the settings file for this run."}},
    {{u"utf-8"},
     P::NONE,
     set<&Options::utf8_output, 1>,
     {H::UTF8, u"-utf8\n\tWrite UTF-8 when the output is redirected."}},
    {{u"no-utf-8"}, P::NONE, set<&Options::utf8_output, 0>, UNLISTED},
    {{u"version"}, P::NONE, show_version, {H::VERSION, u"-version\n\tDisplay the version."}},
};

// The "sort-<name>" family is tested between these rows and the DIR sorts.
const Row kSort[] = {
    {{u"sort-ascending"}, P::NONE, set<&Options::sort_ascending, 1>, {H::SORT_ORDER}},
    {{u"sort-descending"}, P::NONE, set<&Options::sort_ascending, -1>, {H::SORT_ORDER}},
    // Its help shows the family too, which is no row.
    {{u"sort"},
     P::TEXT,
     sort_by_name,
     {H::SORT,
      u"-sort <name[-ascending|-descending]>, -sort-<name>[-ascending|-descending]\n"
      u"\tSet sort\n"
      u"\tname=name|path|size|extension|date-created|date-modified|date-accessed|\n"
      u"\tattributes|file-list-file-name|run-count|date-recently-changed|date-run"}},
    {{u"ipc1"}, P::NONE, set<&Options::ipc_versions, 1>, {H::IPC}},
    {{u"ipc2"}, P::NONE, set<&Options::ipc_versions, 2>, {H::IPC}},
};

// /on also matches "o-n": the form without the dash comes first and wins.
const Row kDirSorts[] = {
    {{u"on"}, P::NONE, dir_sort<1, 1>, {H::DIR_SORTS}},
    {{u"o-n"}, P::NONE, dir_sort<2, -1>, {H::DIR_SORTS}},
    {{u"os"}, P::NONE, dir_sort<5, 1>, {H::DIR_SORTS}},
    {{u"o-s"}, P::NONE, dir_sort<6, -1>, {H::DIR_SORTS}},
    {{u"oe"}, P::NONE, dir_sort<7, 1>, {H::DIR_SORTS}},
    {{u"o-e"}, P::NONE, dir_sort<8, -1>, {H::DIR_SORTS}},
    {{u"od"}, P::NONE, dir_sort<13, 1>, {H::DIR_SORTS}},
    {{u"o-d"}, P::NONE, dir_sort<14, -1>, {H::DIR_SORTS}},
    {{u"s"}, P::NONE, set<&Options::sort, 3>, {H::SORT_BY_PATH, u"-s\n\tsort by full path."}},
};

// -ad also matches "a-d": "ad" comes first, so only -a-d means files.
const Row kResultWindow[] = {
    {{u"n", u"max-results"},
     P::NUMBER,
     store_number<&Options::max_results>,
     {H::MAX_RESULTS,
      u"-n <num>, -max-results <num>\n\tLimit the number of results shown to <num>."}},
    {{u"o", u"offset"},
     P::NUMBER,
     store_number<&Options::offset>,
     {H::OFFSET, u"-o <offset>, -offset <offset>\n\tShow results starting from offset."}},
    {{u"path"},
     P::TEXT,
     path_filter,
     {H::PATH, u"-path <path>\n\tSearch for subfolders and files in path."},
     static_cast<std::uint32_t>(PathFilter::PATH)},
    {{u"parent-path"},
     P::TEXT,
     path_filter,
     {H::PARENT_PATH,
      u"-parent-path <path>\n\tSearch for subfolders and files in the parent of path."},
     static_cast<std::uint32_t>(PathFilter::PARENT_PATH)},
    {{u"parent"},
     P::TEXT,
     path_filter,
     {H::PARENT, u"-parent <path>\n\tSearch for files with the specified parent path."},
     static_cast<std::uint32_t>(PathFilter::PARENT)},
    {{u"time-out"},
     P::NUMBER,
     store_number<&Options::timeout>,
     {H::TIMEOUT,
      u"-timeout <milliseconds>\n"
      u"\tTimeout after the specified number of milliseconds to wait for\n"
      u"\tthe Velmora database to load before sending a query."}},
    {{u"no-time-out"}, P::NONE, set<&Options::timeout, 0>, UNLISTED},
    {{u"reply-time-out"},
     P::NUMBER,
     store_number<&Options::reply_timeout>,
     {H::REPLY_TIMEOUT,
      u"-reply-timeout <milliseconds>\n"
      u"\tTimeout after the specified number of milliseconds to wait for\n"
      u"\tthe reply to a query."}},
    {{u"no-reply-time-out"}, P::NONE, set<&Options::reply_timeout, 0>, UNLISTED},
    {{u"ad"}, P::NONE, filter, {H::FOLDERS, u"/ad\n\tFolders only."}, 1},
    {{u"a-d"}, P::NONE, filter, {H::FILES, u"/a-d\n\tFiles only."}, 0},
    {{u"get-result-count"},
     P::NONE,
     set<&Options::get_result_count, 1>,
     {H::RESULT_COUNT, u"-get-result-count\n\tDisplay the result count for the specified search."}},
    {{u"has-results"},
     P::NONE,
     set<&Options::has_results, 1>,
     {H::HAS_RESULTS,
      u"-has-results\n\tWrite nothing; exit with 0 if anything is found, 13 if not."}},
    {{u"no-has-results"}, P::NONE, set<&Options::has_results, 0>, UNLISTED},
};

}  // namespace

// The tables are local to this file and are reached through these functions. A Segment holds the
// function and not the span, so a table is looked up only when the chain is walked.
std::span<const Row> search_syntax_rows() { return kSearchSyntax; }
std::span<const Row> output_format_rows() { return kOutputFormats; }
std::span<const Row> matching_rows() { return kMatching; }
std::span<const Row> number_and_settings_rows() { return kNumbersAndSettings; }
// Ends the stretch that comes before the sort family; the DIR sorts are a group of their own so
// that the family's test can stand between the two.
std::span<const Row> sort_rows() { return kSort; }
std::span<const Row> dir_sort_rows() { return kDirSorts; }
// Holds the path and folder filters besides the result window, so these rows can add to the search
// text as well as set fields.
std::span<const Row> result_window_rows() { return kResultWindow; }

}  // namespace qz::switches
