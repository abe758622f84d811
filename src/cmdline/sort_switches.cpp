// The sort names: the "-sort <name>" switch and the "-sort-<name>" family.
#include "cmdline/fatal.h"
#include "cmdline/switch_rows.h"
#include "cmdline/text_ops.h"
#include "output/columns.h"

namespace qz::switches {
namespace {

struct Suffix {
  const char16_t* text;
  std::int32_t direction;  // 0 keeps sort_ascending
};

void build(char16_t* text, const char16_t* prefix, const char16_t* name, const char16_t* suffix) {
  copy_limited(text, prefix);
  append_bounded(text, TEXT_FIELD_UNITS, name);
  append_bounded(text, TEXT_FIELD_UNITS, suffix);
}

void select(Options& options, const SortName& row, std::int32_t direction) {
  options.sort = row.code;
  if (direction != 0) options.sort_ascending = direction;
}

}  // namespace

void sort_by_name(Context& context, std::uint32_t) {
  constexpr Suffix kSuffixes[] = {{u"", 0}, {u"-ascending", 1}, {u"-descending", -1}};
  char16_t text[TEXT_FIELD_UNITS];
  for (const SortName& row : sort_names) {
    for (const Suffix& suffix : kSuffixes) {
      build(text, u"", row.name, suffix.text);
      if (match_pattern(context.text, text)) {
        select(context.options, row, suffix.direction);
        return;
      }
    }
  }
  fatal_exit(ERROR_EXPECTED_PARAMETER);
}

bool apply_sort_family(Context& context) {
  constexpr Suffix kSuffixes[] = {{u"-ascending", 1}, {u"-descending", -1}, {u"", 0}};
  char16_t text[TEXT_FIELD_UNITS];
  for (const SortName& row : sort_names) {
    for (const Suffix& suffix : kSuffixes) {
      build(text, u"sort-", row.name, suffix.text);
      if (match_switch(context.token, text)) {
        select(context.options, row, suffix.direction);
        return true;
      }
    }
  }
  return false;
}

}  // namespace qz::switches
