// Switch rows for the column model: one row per shown column, from which the
// width, colour and column segments of the chain are made.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "cmdline/column_switches.h"
#include "cmdline/switch_rows.h"
#include "model/columns.h"

namespace qz {
namespace {

// In the order the show switches are tested; the width and colour switches
// go in ColumnId order. Spellings are the user's: "filename-color" but
// "file-name-width", whose optional dashes also accept "filename-width".
constexpr ColumnSwitches kColumnSwitches[] = {
    {COLUMN_NAME,
     {u"name"},
     {u"name-width", u"name-wide"},
     {u"name-color"},
     false,
     u"-name",
     u"-name-color <color>",
     u"-name-width <width>"},
    {COLUMN_PATH,
     {u"path-column"},
     {u"path-width", u"path-wide"},
     {u"path-color"},
     false,
     u"-path-column",
     u"-path-color <color>",
     u"-path-width <width>"},
    {COLUMN_FILENAME,
     {u"full-path-and-name", u"path-and-name", u"filename-column"},
     {u"file-name-width", u"file-name-wide"},
     {u"filename-color"},
     true,
     u"-full-path-and-name, -filename-column",
     u"-filename-color <color>",
     u"-filename-width <width>"},
    {COLUMN_EXTENSION,
     {u"extension", u"ext"},
     {u"extension-width", u"extension-wide", u"ext-width", u"ext-wide"},
     {u"extension-color"},
     false,
     u"-extension, -ext",
     u"-extension-color <color>",
     u"-extension-width <width>"},
    {COLUMN_SIZE,
     {u"size"},
     {u"size-width", u"size-wide"},
     {u"size-color"},
     false,
     u"-size",
     u"-size-color <color>",
     u"-size-width <width>"},
    {COLUMN_DATE_CREATED,
     {u"date-created", u"dc"},
     {u"date-created-width", u"date-created-wide", u"dc-width", u"dc-wide"},
     {u"date-created-color", u"dc-color"},
     false,
     u"-date-created, -dc",
     u"-date-created-color <color>, -dc-color <color>",
     u"-date-created-width <width>, -dc-width <width>"},
    {COLUMN_DATE_MODIFIED,
     {u"date-modified", u"dm"},
     {u"date-modified-width", u"date-modified-wide", u"dm-width", u"dm-wide"},
     {u"date-modified-color", u"dm-color"},
     false,
     u"-date-modified, -dm",
     u"-date-modified-color <color>, -dm-color <color>",
     u"-date-modified-width <width>, -dm-width <width>"},
    {COLUMN_DATE_ACCESSED,
     {u"date-accessed", u"da"},
     {u"date-accessed-width", u"date-accessed-wide", u"da-width", u"da-wide"},
     {u"date-accessed-color", u"da-color"},
     false,
     u"-date-accessed, -da",
     u"-date-accessed-color <color>, -da-color <color>",
     u"-date-accessed-width <width>, -da-width <width>"},
    {COLUMN_ATTRIBUTES,
     {u"attributes", u"attribs", u"attrib"},
     {u"attributes-width", u"attributes-wide"},
     {u"attributes-color", u"attribs-color", u"attrib-color"},
     false,
     u"-attributes, -attribs, -attrib",
     u"-attributes-color <color>",
     u"-attributes-width <width>"},
    {COLUMN_FILE_LIST_FILENAME,
     {u"file-list-file-name", u"flfn"},
     {u"file-list-file-name-width", u"file-list-file-name-wide"},
     {u"file-list-filename-color"},
     false,
     u"-file-list-file-name",
     u"-file-list-filename-color <color>",
     u"-file-list-filename-width <width>"},
    {COLUMN_RUN_COUNT,
     {u"run-count"},
     {u"run-count-width", u"run-count-wide"},
     {u"run-count-color"},
     false,
     u"-run-count",
     u"-run-count-color <color>",
     u"-run-count-width <width>"},
    {COLUMN_DATE_RUN,
     {u"date-run"},
     {u"date-run-width", u"date-run-wide"},
     {u"date-run-color"},
     false,
     u"-date-run",
     u"-date-run-color <color>",
     u"-date-run-width <width>"},
    {COLUMN_DATE_RECENTLY_CHANGED,
     {u"date-recently-changed", u"rc", u"drc", u"recent-change"},
     {u"date-recently-changed-width", u"date-recently-changed-wide", u"rc-width", u"rc-wide"},
     {u"date-recently-changed-color", u"rc-color"},
     false,
     u"-date-recently-changed, -rc",
     u"-date-recently-changed-color <color>, -rc-color <color>",
     u"-date-recently-changed-width <width>, -rc-width <width>"},
};

// Sizes each table derived below: the 13 rows give 13 width rows, 13 colour rows and 26 show and
// hide rows, so a new column needs only its entry above.
constexpr int ROW_COUNT = static_cast<int>(std::size(kColumnSwitches));

// Every column but the highlighted variants, which the name columns' rows
// reach, has exactly one row.
constexpr bool one_row_per_shown_column() {
  // Bit n is set once a row for column id n has been seen.
  std::uint32_t ids = 0;
  for (const ColumnSwitches& row : kColumnSwitches) {
    // The range test comes first so that the shift is only made with a valid id. A bit already set
    // means a second row for the same column.
    if (row.id >= COLUMN_COUNT || ((ids >> row.id) & 1) != 0) return false;
    ids |= 1u << row.id;
  }
  // Equality catches both a column without a row and a row for a highlighted variant, so adding a
  // column to the model stops the build until it has its switches here.
  return ids == (columns_where([](const ColumnInfo&) { return true; }) & ~HIGHLIGHTED_COLUMNS);
}
static_assert(one_row_per_shown_column(), "each column but a highlighted variant has one row");

constexpr std::u16string_view NO_PREFIX = u"no-";

// A hide pattern: "no-" and a show pattern, terminated.
struct HideText {
  char16_t units[32] = {};
};

// Checked at compile time because hide_text copies without a length test of its own. Reaching the
// array's size already fails, which keeps one unit for the terminator: "no-" takes 3 of the 32
// units, so a show pattern may have up to 28. The longest here, "date-recently-changed", has 21.
constexpr bool hide_texts_fit() {
  for (const ColumnSwitches& row : kColumnSwitches) {
    for (const char16_t* show : row.show) {
      if (show != nullptr &&
          NO_PREFIX.size() + std::u16string_view(show).size() >= std::size(HideText{}.units)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(hide_texts_fit(), "a hide pattern fits its HideText");

constexpr HideText hide_text(std::u16string_view show) {
  // Starts as all zeros, so whatever follows the two copies already terminates the text.
  HideText text;
  std::ranges::copy(NO_PREFIX, text.units);
  std::ranges::copy(show, text.units + NO_PREFIX.size());
  return text;
}

// Indexed like the show patterns, by row and then by slot. The texts need static storage because
// the hide rows keep pointers into them. A slot without a show pattern stays an empty text here,
// and kColumns leaves its pointer null.
constexpr auto kHideTexts = [] {
  std::array<std::array<HideText, 4>, ROW_COUNT> texts{};
  for (int r = 0; r < ROW_COUNT; ++r) {
    for (std::size_t p = 0; p < texts[r].size(); ++p) {
      const char16_t* show = kColumnSwitches[r].show[p];
      if (show != nullptr) texts[r][p] = hide_text(show);
    }
  }
  return texts;
}();

// A sorted copy made at compile time; the source keeps the order in which show switches are
// tested. Ids are unique by the assertion above, so no two rows can tie and the result does not
// depend on the sort being stable.
constexpr auto kInIdOrder = [] {
  std::array<ColumnSwitches, ROW_COUNT> rows{};
  std::ranges::copy(kColumnSwitches, rows.begin());
  std::ranges::sort(rows, {}, &ColumnSwitches::id);
  return rows;
}();

}  // namespace

// Both views are over static arrays, so a caller may keep them for the whole run.
std::span<const ColumnSwitches> column_switches_in_show_order() { return kColumnSwitches; }
std::span<const ColumnSwitches> column_switches_in_id_order() { return kInIdOrder; }

namespace switches {
namespace {

using P = Parameter;

// The number becomes signed before it is clamped, so one above 2147483647 reaches clamp_width as a
// negative value.
void set_width(Context& c, std::uint32_t id) {
  c.options.column_widths[id] = clamp_width(static_cast<std::int32_t>(c.number));
}

// A column without a highlighted variant is its own partner.
void width(Context& c, std::uint32_t id) {
  set_width(c, id);
  // Keeps a name column and its highlighted variant equally wide whichever of them is shown. For a
  // column that is its own partner this stores the same width again.
  set_width(c, column_table[id].partner);
}

void color(Context& c, std::uint32_t id) {
  c.options.column_colors[id] = static_cast<std::uint16_t>(c.number);
  // Recorded apart from the value, so that a colour given as 0 differs from no colour given.
  c.options.column_color_set[id] = 1;
}

// Used only where color_to_variant is set, which is the full path and name column alone.
// "-name-color" and "-path-color" leave the highlighted variant's colour as it was, while the
// width switches reach both.
void color_and_variant(Context& c, std::uint32_t id) {
  color(c, id);
  color(c, column_table[id].partner);
}

void show(Context& c, std::uint32_t id) { add_column(c.options.columns, id); }

void hide(Context& c, std::uint32_t id) { remove_column(c.options.columns, id); }

// The column id goes into Row::arg and is the id that width receives, so one function serves all
// the columns. The id also indexes the options' arrays directly, which is why
// one_row_per_shown_column checks its range.
constexpr auto kWidths = [] {
  std::array<Row, ROW_COUNT> rows{};
  for (int r = 0; r < ROW_COUNT; ++r) {
    const ColumnSwitches& row = kInIdOrder[r];
    rows[r] = {row.width, P::NUMBER, width, {HelpPlace::COLUMN_WIDTH, row.width_help}, row.id};
  }
  return rows;
}();

constexpr auto kColors = [] {
  std::array<Row, ROW_COUNT> rows{};
  for (int r = 0; r < ROW_COUNT; ++r) {
    const ColumnSwitches& row = kInIdOrder[r];
    // The effect is chosen once, while the table is built, so the effects themselves need not look
    // at color_to_variant.
    rows[r] = {row.color,
               P::NUMBER,
               row.color_to_variant ? color_and_variant : color,
               {HelpPlace::COLUMN_COLOR, row.color_help},
               row.id};
  }
  return rows;
}();

// Each column's show patterns are tested before its hide patterns.
constexpr auto kColumns = [] {
  // Column r takes rows 2r and 2r + 1. Size is at r = 4, so "size" is in row 8 and "no-size" in
  // row 9.
  std::array<Row, 2 * ROW_COUNT> rows{};
  for (int r = 0; r < ROW_COUNT; ++r) {
    const ColumnSwitches& row = kColumnSwitches[r];
    rows[2 * r] = {row.show, P::NONE, show, {HelpPlace::SHOW_COLUMN, row.show_help}, row.id};
    // The patterns start out null and are filled in below, because they point into kHideTexts and
    // not into the column's own entry.
    rows[2 * r + 1] = {{}, P::NONE, hide, UNLISTED, row.id};
    for (std::size_t p = 0; p < row.show.size(); ++p) {
      // The null test keeps the rule that unused slots are null; without it the row would gain
      // pointers to empty texts as patterns.
      if (row.show[p] != nullptr) rows[2 * r + 1].patterns[p] = kHideTexts[r][p].units;
    }
  }
  return rows;
}();

}  // namespace

// The order of each table is the order in which its patterns are tested: ids for widths and
// colours, show order for the columns.
std::span<const Row> width_rows() { return kWidths; }
std::span<const Row> color_rows() { return kColors; }
std::span<const Row> column_rows() { return kColumns; }

}  // namespace switches
}  // namespace qz
