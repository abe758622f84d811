// STUB: replaced by the service work.
#include "service/result_list.h"
namespace qz {
// Each entry is a different single bit and together they fill 0xFFFF, so entries can be combined
// with OR. They aren't in ascending order: index 0 gives 0x4, index 3 gives 0x8000.
const std::uint32_t column_request_bits[16] = {0x4, 0x1, 0x2, 0x8000, 0x2000, 0x4000, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000};
ResultListV2 open_result_list_v2(const std::byte*, std::uint32_t) { return {}; }
std::uint32_t item_flags(const ResultListV2&, std::uint32_t) { return 0; }
const std::byte* locate_field(const ResultListV2&, std::uint32_t, std::uint32_t) { return nullptr; }
// Returns false and leaves both output arguments as they were.
bool read_text(const ResultListV2&, std::uint32_t, std::uint32_t, std::u16string_view&, std::u16string&) { return false; }
bool read_u64(const ResultListV2&, std::uint32_t, std::uint32_t, std::uint64_t&) { return false; }
bool read_u32(const ResultListV2&, std::uint32_t, std::uint32_t, std::uint32_t&) { return false; }
}  // namespace qz
