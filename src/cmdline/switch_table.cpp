// The ordered chain of switch patterns and the fallbacks.
#include "cmdline/switch_table.h"

#include <string>

#include "base/text_ops.h"
#include "cmdline/switch_rows.h"
#include "model/fatal.h"
#include "model/search_text.h"

namespace qz {
namespace {

using switches::Context;
using switches::Parameter;
using switches::Row;

// Each entry of kChain sets one of the two pointers. Rows are fetched through a function when a
// token is handled, so building kChain does not depend on arrays in other source files being
// ready.
struct Segment {
  std::span<const Row> (*rows)() = nullptr;
  bool (*custom)(Context&) = nullptr;
};

// The whole chain in test order: the first match decides.
const Segment kChain[] = {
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

bool row_matches(const Row& row, const char16_t* token) {
  for (const char16_t* pattern : row.patterns) {
    if (pattern != nullptr && match_switch(token, pattern)) return true;
  }
  return false;
}

// Only a line with nothing left is an error; trailing blanks still give an empty parameter.
void read_switch_parameter(Context& context, Parameter parameter) {
  if (parameter == Parameter::NONE) return;
  const bool found =
      parameter == Parameter::TOKEN ? read_token(context.line) : read_parameter(context.line);
  if (!found) fatal_exit(ERROR_EXPECTED_PARAMETER);
  // This points into current_token, which the next read replaces, so an effect must use or copy
  // the text before reading on.
  context.text = context.line.current_token.c_str();
  if (parameter == Parameter::NUMBER) context.number = parse_number(context.text);
}

bool apply_first_row(Context& context, std::span<const Row> rows) {
  for (const Row& row : rows) {
    if (!row_matches(row, context.token)) continue;
    // The parameter is read only after a match, so rows that were passed over leave the read
    // position alone.
    read_switch_parameter(context, row.parameter);
    row.apply(context, row.arg);
    return true;
  }
  return false;
}

// Reached when no row matched: -ahs gives attribute letters, -foo and /? are fatal, while /foo and
// plain words become search text.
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

TokenResult handle_token(Options& options, Output& out, CommandLine& line) {
  // Reading a parameter replaces the current token, so match on a copy.
  const std::u16string token = line.current_token;
  Context context{options, out, line, token.c_str()};
  for (const Segment& segment : kChain) {
    const bool matched = segment.custom != nullptr ? segment.custom(context)
                                                   : apply_first_row(context, segment.rows());
    // The result is still CONTINUE unless the effect set END_RUN.
    if (matched) return context.result;
  }
  apply_fallback(options, token);
  return TokenResult::CONTINUE;
}

}  // namespace qz
