// STUB: replaced by the service work.
#include "service/query.h"
namespace qz {
// Both flag functions give 0 for every input.
std::uint32_t search_flags_for(const Options&) { return 0; }
std::uint32_t request_flags_for_columns(const ColumnList&) { return 0; }
// Both builders give an empty payload.
std::vector<unsigned char> build_query_v1(const Options&) { return {}; }
std::vector<unsigned char> build_query_v2(const Options&) { return {}; }
// Both senders return 0 and leave the options untouched.
int send_query_v1(Options&) { return 0; }
int send_query_v2(Options&) { return 0; }
}  // namespace qz
