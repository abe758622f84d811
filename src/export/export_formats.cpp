// STUB: replaced by the export work.
#include "export/export_formats.h"
namespace qz {
void export_format_setup(Options&) {}
void apply_field_probe(Options&, int, bool) {}
void write_export_row(Options&, const ResultListV2&, std::uint32_t) {}
void write_csv_quoted(Options&, std::u16string_view) {}
}  // namespace qz
