// How a value of the results (a name, a path) shows on a console: a name
// may hold any unit, and a console obeys control units (escape sequences
// that colour the text or set the window's title, a carriage return that
// writes over the line), so each one is shown as '?' instead, one for one,
// and the value keeps its width. Redirected output and files take every
// unit as it is.
#pragma once

#include <string>
#include <string_view>

namespace qz {

// C0 controls (U+0000-U+001F), DEL (U+007F) and C1 controls (U+0080-U+009F).
constexpr bool is_control_unit(char16_t unit) {
  return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

// The unit as a console shows it.
constexpr char16_t shown_unit(char16_t unit) { return is_control_unit(unit) ? u'?' : unit; }

// The text as a console shows it: the text itself when it holds no control
// unit (nothing is copied), else its copy in `copy` with each one shown.
std::u16string_view shown_text(std::u16string_view text, std::u16string& copy);

}  // namespace qz
