// STUB: replaced by the front-end work.
#include "output/columns.h"
namespace qz {
// Must keep the same order as column_right_aligned below, one entry per column id.
const char16_t* const column_headers[COLUMN_COUNT] = {u"Filename", u"Name", u"Path", u"Filename", u"Name", u"Path", u"Extension", u"Size", u"Date Created", u"Date Modified", u"Date Accessed", u"Attributes", u"File List Filename", u"Run Count", u"Date Run", u"Date Recently Changed"};
// Indexed by column id in write_column. The two true entries, 7 and 13, stand at the Size and Run
// Count headers; those cells get their padding before the value instead of after it.
const bool column_right_aligned[COLUMN_COUNT] = {false, false, false, false, false, false, false, true, false, false, false, false, false, true, false, false};
const SortName sort_names[SORT_NAME_COUNT] = {};
int find_column(const ColumnList&, std::uint32_t) { return -1; }
void remove_column(ColumnList&, std::uint32_t) {}
void add_column(ColumnList&, std::uint32_t) {}
std::int32_t clamp_width(std::int32_t w) { return w; }
std::uint32_t make_sort_ascending(std::uint32_t s) { return s; }
std::uint32_t make_sort_descending(std::uint32_t s) { return s; }
}  // namespace qz
