// Switch rows for the column model: widths, colours and the columns shown.
#include "cmdline/switch_rows.h"
#include "model/columns.h"

namespace qz::switches {
namespace {

using P = Parameter;

void width(Context& c, std::uint32_t id) {
  c.options.column_widths[id] = clamp_width(static_cast<std::int32_t>(c.number));
}

void width_and_variant(Context& c, std::uint32_t id) {
  width(c, id);
  width(c, column_table[id].partner);
}

void color(Context& c, std::uint32_t id) {
  c.options.column_colors[id] = static_cast<std::uint16_t>(c.number);
  c.options.column_color_set[id] = 1;
}

void color_and_variant(Context& c, std::uint32_t id) {
  color(c, id);
  color(c, column_table[id].partner);
}

void show(Context& c, std::uint32_t id) { add_column(c.options.columns, id); }

void hide(Context& c, std::uint32_t id) { remove_column(c.options.columns, id); }

const Row kWidths[] = {
    {{u"file-name-width", u"file-name-wide"}, P::NUMBER, width_and_variant, COLUMN_FILENAME},
    {{u"name-width", u"name-wide"}, P::NUMBER, width_and_variant, COLUMN_NAME},
    {{u"path-width", u"path-wide"}, P::NUMBER, width_and_variant, COLUMN_PATH},
    {{u"extension-width", u"extension-wide", u"ext-width", u"ext-wide"},
     P::NUMBER,
     width,
     COLUMN_EXTENSION},
    {{u"size-width", u"size-wide"}, P::NUMBER, width, COLUMN_SIZE},
    {{u"date-created-width", u"date-created-wide", u"dc-width", u"dc-wide"},
     P::NUMBER,
     width,
     COLUMN_DATE_CREATED},
    {{u"date-modified-width", u"date-modified-wide", u"dm-width", u"dm-wide"},
     P::NUMBER,
     width,
     COLUMN_DATE_MODIFIED},
    {{u"date-accessed-width", u"date-accessed-wide", u"da-width", u"da-wide"},
     P::NUMBER,
     width,
     COLUMN_DATE_ACCESSED},
    {{u"attributes-width", u"attributes-wide"}, P::NUMBER, width, COLUMN_ATTRIBUTES},
    {{u"file-list-file-name-width", u"file-list-file-name-wide"},
     P::NUMBER,
     width,
     COLUMN_FILE_LIST_FILENAME},
    {{u"run-count-width", u"run-count-wide"}, P::NUMBER, width, COLUMN_RUN_COUNT},
    {{u"date-run-width", u"date-run-wide"}, P::NUMBER, width, COLUMN_DATE_RUN},
    {{u"date-recently-changed-width", u"date-recently-changed-wide", u"rc-width", u"rc-wide"},
     P::NUMBER,
     width,
     COLUMN_DATE_RECENTLY_CHANGED},
};

// Only the filename colour is copied to its highlighted variant.
const Row kColors[] = {
    {{u"filename-color"}, P::NUMBER, color_and_variant, COLUMN_FILENAME},
    {{u"name-color"}, P::NUMBER, color, COLUMN_NAME},
    {{u"path-color"}, P::NUMBER, color, COLUMN_PATH},
    {{u"extension-color"}, P::NUMBER, color, COLUMN_EXTENSION},
    {{u"size-color"}, P::NUMBER, color, COLUMN_SIZE},
    {{u"date-created-color", u"dc-color"}, P::NUMBER, color, COLUMN_DATE_CREATED},
    {{u"date-modified-color", u"dm-color"}, P::NUMBER, color, COLUMN_DATE_MODIFIED},
    {{u"date-accessed-color", u"da-color"}, P::NUMBER, color, COLUMN_DATE_ACCESSED},
    {{u"attributes-color", u"attribs-color", u"attrib-color"}, P::NUMBER, color, COLUMN_ATTRIBUTES},
    {{u"file-list-filename-color"}, P::NUMBER, color, COLUMN_FILE_LIST_FILENAME},
    {{u"run-count-color"}, P::NUMBER, color, COLUMN_RUN_COUNT},
    {{u"date-run-color"}, P::NUMBER, color, COLUMN_DATE_RUN},
    {{u"date-recently-changed-color", u"rc-color"}, P::NUMBER, color, COLUMN_DATE_RECENTLY_CHANGED},
};

// Each column's show patterns are tested before its hide patterns.
const Row kColumns[] = {
    {{u"name"}, P::NONE, show, COLUMN_NAME},
    {{u"no-name"}, P::NONE, hide, COLUMN_NAME},
    {{u"path-column"}, P::NONE, show, COLUMN_PATH},
    {{u"no-path-column"}, P::NONE, hide, COLUMN_PATH},
    {{u"full-path-and-name", u"path-and-name", u"filename-column"}, P::NONE, show, COLUMN_FILENAME},
    {{u"no-full-path-and-name", u"no-path-and-name", u"no-filename-column"},
     P::NONE,
     hide,
     COLUMN_FILENAME},
    {{u"extension", u"ext"}, P::NONE, show, COLUMN_EXTENSION},
    {{u"no-extension", u"no-ext"}, P::NONE, hide, COLUMN_EXTENSION},
    {{u"size"}, P::NONE, show, COLUMN_SIZE},
    {{u"no-size"}, P::NONE, hide, COLUMN_SIZE},
    {{u"date-created", u"dc"}, P::NONE, show, COLUMN_DATE_CREATED},
    {{u"no-date-created", u"no-dc"}, P::NONE, hide, COLUMN_DATE_CREATED},
    {{u"date-modified", u"dm"}, P::NONE, show, COLUMN_DATE_MODIFIED},
    {{u"no-date-modified", u"no-dm"}, P::NONE, hide, COLUMN_DATE_MODIFIED},
    {{u"date-accessed", u"da"}, P::NONE, show, COLUMN_DATE_ACCESSED},
    {{u"no-date-accessed", u"no-da"}, P::NONE, hide, COLUMN_DATE_ACCESSED},
    {{u"attributes", u"attribs", u"attrib"}, P::NONE, show, COLUMN_ATTRIBUTES},
    {{u"no-attributes", u"no-attribs", u"no-attrib"}, P::NONE, hide, COLUMN_ATTRIBUTES},
    {{u"file-list-file-name", u"flfn"}, P::NONE, show, COLUMN_FILE_LIST_FILENAME},
    {{u"no-file-list-file-name", u"no-flfn"}, P::NONE, hide, COLUMN_FILE_LIST_FILENAME},
    {{u"run-count"}, P::NONE, show, COLUMN_RUN_COUNT},
    {{u"no-run-count"}, P::NONE, hide, COLUMN_RUN_COUNT},
    {{u"date-run"}, P::NONE, show, COLUMN_DATE_RUN},
    {{u"no-date-run"}, P::NONE, hide, COLUMN_DATE_RUN},
    {{u"date-recently-changed", u"rc", u"drc", u"recent-change"},
     P::NONE,
     show,
     COLUMN_DATE_RECENTLY_CHANGED},
    {{u"no-date-recently-changed", u"no-rc", u"no-drc", u"no-recent-change"},
     P::NONE,
     hide,
     COLUMN_DATE_RECENTLY_CHANGED},
};

}  // namespace

std::span<const Row> width_rows() { return kWidths; }
std::span<const Row> color_rows() { return kColors; }
std::span<const Row> column_rows() { return kColumns; }

}  // namespace qz::switches
