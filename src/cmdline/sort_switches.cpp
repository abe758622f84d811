// The sort names: the "-sort <name>" switch and the "-sort-<name>" family.
#include <span>

#include "base/text_ops.h"
#include "cmdline/switch_rows.h"
#include "model/columns.h"
#include "model/fatal.h"

namespace qz::switches {
namespace {

struct Suffix {
  const char16_t* text;
  std::int32_t direction;  // 0 keeps sort_ascending
};

// The parameter's name alone is tried first, the family's suffixed forms.
constexpr Suffix kParameterSuffixes[] = {{u"", 0}, {u"-ascending", 1}, {u"-descending", -1}};
constexpr Suffix kFamilySuffixes[] = {{u"-ascending", 1}, {u"-descending", -1}, {u"", 0}};

// Tries prefix + name + suffix for every row of the sort-name table in
// order; the first text that matches sets the sort.
template <typename Matches>
bool select_first(Options& options, const char16_t* prefix, std::span<const Suffix> suffixes,
                  Matches matches) {
  char16_t text[TEXT_FIELD_UNITS];
  for (const SortName& row : sort_names) {
    for (const Suffix& suffix : suffixes) {
      copy_limited(text, prefix);
      append_bounded(text, TEXT_FIELD_UNITS, row.name);
      append_bounded(text, TEXT_FIELD_UNITS, suffix.text);
      if (!matches(text)) continue;
      options.sort = row.code;
      if (suffix.direction != 0) options.sort_ascending = suffix.direction;
      return true;
    }
  }
  return false;
}

}  // namespace

void sort_by_name(Context& context, std::uint32_t) {
  const bool known =
      select_first(context.options, u"", kParameterSuffixes,
                   [&](const char16_t* name) { return match_pattern(context.text, name); });
  if (!known) fatal_exit(ERROR_EXPECTED_PARAMETER);
}

bool apply_sort_family(Context& context) {
  return select_first(context.options, u"sort-", kFamilySuffixes, [&](const char16_t* pattern) {
    return match_switch(context.token, pattern);
  });
}

}  // namespace qz::switches
