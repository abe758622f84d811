// STUB: replaced by the export work.
#include "export/export_writer.h"
namespace qz {
void export_open(Options&, const char16_t*) {}
void export_start(Options&) {}
void export_write(Options&, std::u16string_view) {}
void export_flush(Options&) {}
void export_close(Options&) {}
}  // namespace qz
