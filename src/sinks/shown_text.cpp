// Values as a console shows them.
#include "sinks/shown_text.h"

#include <algorithm>

namespace qz {

std::u16string_view shown_text(std::u16string_view text, std::u16string& copy) {
  const auto first = std::find_if(text.begin(), text.end(), is_control_unit);
  if (first == text.end()) return text;
  copy.assign(text);
  // Units before `first` need no change: for "ab\tc" the loop starts at index 2, giving "ab?c".
  for (auto unit = copy.begin() + (first - text.begin()); unit != copy.end(); ++unit) {
    *unit = shown_unit(*unit);
  }
  // This view points into `copy`, so the caller must keep that string alive and unchanged.
  return copy;
}

}  // namespace qz
