// The ordered chain of switch patterns and the fallbacks.
#include "cmdline/switch_table.h"

#include <string>

#include "base/text_ops.h"
#include "cmdline/run_count_command.h"
#include "cmdline/switch_rows.h"
#include "model/fatal.h"
#include "model/search_text.h"

namespace qz {
namespace {

using switches::Context;
using switches::Parameter;
using switches::Row;
using switches::Segment;

// The whole chain in test order: the first match decides.
constexpr Segment kChain[] = {
    {switches::search_syntax_rows},
    {switches::output_format_rows},
    {switches::matching_rows},
    {switches::width_rows},
    {switches::number_and_settings_rows},
    {switches::color_rows},
    {switches::column_rows},
    {switches::sort_rows},
    {nullptr, switches::apply_sort_family},
    {switches::dir_sort_rows},
    {switches::result_window_rows},
};

// Null entries in row.patterns are skipped and do not end the list, so a pattern after a null one
// still counts.
bool row_matches(const Row& row, const char16_t* token) {
  for (const char16_t* pattern : row.patterns) {
    if (pattern != nullptr && match_switch(token, pattern)) return true;
  }
  return false;
}

// TOKEN keeps the quote characters, while TEXT and NUMBER have them removed. Either read replaces
// line.current_token, so context.text is good only until the next read.
void read_switch_parameter(Context& context, Parameter parameter) {
  if (parameter == Parameter::NONE) return;
  const bool found =
      parameter == Parameter::TOKEN ? read_token(context.line) : read_parameter(context.line);
  // The read fails only at the very end of the line: blanks after the switch still give an empty
  // parameter, which counts as found.
  if (!found) fatal_exit(ERROR_EXPECTED_PARAMETER);
  context.text = context.line.current_token.c_str();
  // A number must be one; a typo is not taken as some other value.
  if (parameter == Parameter::NUMBER && !parse_number_exact(context.text, context.number)) {
    fatal_exit(ERROR_EXPECTED_PARAMETER);
  }
}

bool apply_first_row(Context& context, std::span<const Row> rows) {
  for (const Row& row : rows) {
    if (!row_matches(row, context.token)) continue;
    read_switch_parameter(context, row.parameter);
    row.apply(context, row.arg);
    return true;
  }
  return false;
}

// The parameter a row takes, for the token; NONE when no row matches it.
Parameter parameter_of(const char16_t* token) {
  for (const Segment& segment : kChain) {
    // A custom segment has no rows to ask, so it adds nothing to the answer here.
    if (segment.rows == nullptr) continue;
    for (const Row& row : segment.rows()) {
      if (row_matches(row, token)) return row.parameter;
    }
  }
  return Parameter::NONE;
}

// Both readers stop at the same place, since they differ only in keeping quotes, so this scan
// advances just as read_switch_parameter does. False means the line ran out.
bool skip_parameter(CommandLine& line, Parameter parameter) {
  switch (parameter) {
    case Parameter::NONE:
      return true;
    case Parameter::TOKEN:
      return read_token(line);
    case Parameter::TEXT:
    case Parameter::NUMBER:
      return read_parameter(line);
  }
  return false;
}

// Gets the tokens no segment took. "-ahs" or "/ahs" goes to the attribute letters, but "-a" is too
// short for that and is an unknown switch. Apart from "/?", other tokens starting with '/' become
// search text, and so does a quoted "-x", because read_token keeps its leading quote.
void apply_fallback(Options& options, const std::u16string& token) {
  const bool introduced = !token.empty() && (token[0] == u'-' || token[0] == u'/');
  if (introduced && token.size() >= 3 && token[1] == u'a') {
    append_attribute_letters(options, token.c_str());
    return;
  }
  if (!token.empty() && token[0] == u'-') fatal_exit(ERROR_UNKNOWN_SWITCH);
  if (token == u"/?") fatal_exit(ERROR_UNKNOWN_SWITCH);
  append_search_item(options, token);
}

}  // namespace

std::span<const Segment> switches::chain() { return kChain; }

bool ignores_settings_file(const char16_t* command_line) {
  CommandLine line{command_line, {}};
  // The program's own name, then the first argument.
  if (line.pos == nullptr || !read_token(line) || !read_token(line)) return false;
  if (starts_run_count_command(line.current_token)) return false;
  do {
    const std::u16string token = line.current_token;
    // Each '-' in the pattern is optional, so -nosettings and /no-settings match too.
    if (match_switch(token.c_str(), NO_SETTINGS_SWITCH)) return true;
    if (!skip_parameter(line, parameter_of(token.c_str()))) return false;
  } while (read_token(line));
  return false;
}

TokenResult handle_token(Options& options, Output& out, CommandLine& line) {
  // Reading a parameter replaces the current token, so match on a copy.
  const std::u16string token = line.current_token;
  Context context{options, out, line, token.c_str()};
  for (const Segment& segment : kChain) {
    // A segment with a custom function never has its rows called, which may be null. The first
    // segment to match ends the search, so moving one in kChain can change which switch a token
    // means.
    const bool matched = segment.custom != nullptr ? segment.custom(context)
                                                   : apply_first_row(context, segment.rows());
    if (matched) return context.result;
  }
  apply_fallback(options, token);
  return TokenResult::CONTINUE;
}

}  // namespace qz
