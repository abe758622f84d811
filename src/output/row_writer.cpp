// STUB: replaced by the output work.
#include "output/row_writer.h"
namespace qz {
void write_rows(Options&, const ResultListV2&, std::uint32_t, std::uint32_t) {}
}  // namespace qz
