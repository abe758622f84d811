// The rows of the switch chain: patterns, the parameter each takes, the
// effect, and the row's place and lines in the help. The chain's order is
// kept in switch_table.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "cmdline/switch_table.h"
#include "cmdline/tokenizer.h"
#include "model/options.h"
#include "writers/output.h"

namespace qz::switches {

enum class Parameter {
  NONE,
  TEXT,    // read_parameter: quotes removed
  TOKEN,   // read_token: quotes kept
  NUMBER,  // read_parameter, then parse_number
};

// What an effect works on; text and number hold the parameter, if any.
struct Context {
  Options& options;
  Output& out;
  CommandLine& line;
  const char16_t* token = nullptr;
  const char16_t* text = nullptr;
  std::uint32_t number = 0;
  TokenResult result = TokenResult::CONTINUE;
};

using Effect = void (*)(Context& context, std::uint32_t arg);

// The places of the help, in the help's order from HEADING to NOTES. A place
// writes the lines of its rows, in the chain's order, and then its own
// (help_text.cpp): a line that several rows share, or lines of no row.
enum class HelpPlace : std::uint8_t {
  NONE,      // none given: the help's tests name the row
  UNLISTED,  // a row the help does not show: a no- form, an alias
  HEADING,
  REGEX,
  CASE,
  WHOLE_WORD,
  MATCH_PATH,
  HELP,
  OFFSET,
  MAX_RESULTS,
  SORT_BY_PATH,
  DIACRITICS,
  SHOW_COLUMN,
  SORT,
  SORT_ORDER,
  INSTANCE,
  IPC,
  HIGHLIGHT,
  HIGHLIGHT_COLOR,
  FORMAT,
  UTF8,
  EXPORT,
  SIZE_FORMAT,
  DATE_FORMAT,
  PAUSE,
  HIDE_EMPTY_SEARCH_RESULTS,
  EMPTY_SEARCH_HELP,
  TIMEOUT,
  REPLY_TIMEOUT,
  COLUMN_COLOR,
  COLUMN_WIDTH,
  LEADING_ZERO,
  DIGIT_GROUPING,
  PATH,
  PARENT_PATH,
  PARENT,
  DIR_SORTS,
  FOLDERS,
  FILES,
  ATTRIBUTES,
  RUN_COUNT_COMMANDS,
  RESULT_COUNT,
  HAS_RESULTS,
  SETTINGS,
  NO_SETTINGS,
  VERSION,
  NOTES,
};

// A row's place in the help and its own lines there, '\n' between them;
// without lines the row is shown by a line its place holds.
struct Help {
  HelpPlace place = HelpPlace::NONE;
  const char16_t* lines = nullptr;
};

inline constexpr Help UNLISTED{HelpPlace::UNLISTED};

// All patterns of a row have the same effect; unused slots are null.
struct Row {
  std::array<const char16_t*, 4> patterns;
  Parameter parameter;
  Effect apply;
  Help help = {};
  std::uint32_t arg = 0;
};

template <auto Field, auto Value>
void set(Context& context, std::uint32_t) {
  using Type = std::remove_reference_t<decltype(context.options.*Field)>;
  context.options.*Field = static_cast<Type>(Value);
}

// The number as the field's type: a format is kept as the number given.
template <auto Field>
void store_number(Context& context, std::uint32_t) {
  using Type = std::remove_reference_t<decltype(context.options.*Field)>;
  context.options.*Field = static_cast<Type>(context.number);
}

// Groups of the chain, each in test order.
std::span<const Row> search_syntax_rows();
std::span<const Row> output_format_rows();
std::span<const Row> matching_rows();
std::span<const Row> width_rows();
std::span<const Row> number_and_settings_rows();
std::span<const Row> color_rows();
std::span<const Row> column_rows();
std::span<const Row> sort_rows();
std::span<const Row> dir_sort_rows();
std::span<const Row> result_window_rows();

// A stretch of the chain: a group of rows, or a test of its own (the sort
// family, which has no rows).
using RowGroup = std::span<const Row> (*)();
struct Segment {
  RowGroup rows = nullptr;
  bool (*custom)(Context&) = nullptr;
};

// The whole chain in test order (switch_table.cpp).
std::span<const Segment> chain();

// Every row of the chain, in its order.
template <typename Visit>
void for_each_row(Visit visit) {
  for (const Segment& segment : chain()) {
    if (segment.rows == nullptr) continue;
    for (const Row& row : segment.rows()) visit(row);
  }
}

// "-sort <name>": fatal error 4 for a name in no row.
void sort_by_name(Context& context, std::uint32_t);
// "-sort-<name>[-ascending|-descending]": true when the token matched.
bool apply_sort_family(Context& context);

}  // namespace qz::switches
