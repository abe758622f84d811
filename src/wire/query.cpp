// The payloads of the two search queries, byte for byte.
#include "wire/query.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "base/wire_bytes.h"
#include "model/columns.h"
#include "model/options.h"
#include "model/search_text.h"

namespace qz {

namespace {

// Second field of each payload; the two versions send different values, so the ids must stay
// distinct for a reply carrying one to show which query it answers.
constexpr std::uint32_t REPLY_ID_V1 = 0;
constexpr std::uint32_t REPLY_ID_V2 = 1;

// The fixed fields, then the search text and its terminator.
std::vector<unsigned char> build_payload(std::initializer_list<std::uint32_t> fields,
                                         std::u16string_view text) {
  const std::size_t head = fields.size() * 4;
  // Zero-filling supplies the terminator, which no later line writes: five fields and a 3-unit
  // text give 20 + 6 + 2 = 28 bytes, the last two left at 0.
  std::vector<unsigned char> payload(head + 2 * text.size() + 2, 0);
  std::size_t at = 0;
  for (std::uint32_t field : fields) {
    store_u32(payload.data() + at, field);
    at += 4;
  }
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(payload.data() + head, text.data(), 2 * text.size());
  return payload;
}

}  // namespace

std::uint32_t search_flags_for(const Options& options) {
  std::uint32_t flags = 0;
  if (options.match_case != 0) flags |= MATCH_CASE;
  if (options.match_whole_word != 0) flags |= MATCH_WHOLE_WORD;
  if (options.match_path != 0) flags |= MATCH_PATH;
  if (options.match_diacritics != 0) flags |= MATCH_DIACRITICS;
  return flags;
}

// Columns sharing a bit, or listed twice, merge through the OR; an id outside column_table is
// skipped before it can index it.
std::uint32_t request_flags_for_columns(const ColumnList& columns) {
  std::uint32_t flags = 0;
  for (std::int32_t i = 0; i < columns.count; ++i) {
    if (columns.ids[i] < COLUMN_COUNT) flags |= column_table[columns.ids[i]].request_bit;
  }
  return flags;
}

std::vector<unsigned char> build_query_v1(const Options& options, os::WindowHandle reply_window) {
  // A count-only run asks for 0 results, overriding any max_results set.
  const std::uint32_t max_results = options.get_result_count != 0 ? 0 : options.max_results;
  // The offset field exists in this version but the service ignores it.
  return build_payload({static_cast<std::uint32_t>(reply_window), REPLY_ID_V1,
                        search_flags_for(options), 0, max_results},
                       final_search_text(options));
}

std::vector<unsigned char> build_query_v2(const Options& options, os::WindowHandle reply_window) {
  // Counting zeroes both the result limit and the request flags, while offset and sort are still
  // sent; the head stays seven fields, 28 bytes, either way.
  const bool count_only = options.get_result_count != 0;
  return build_payload(
      {static_cast<std::uint32_t>(reply_window), REPLY_ID_V2, search_flags_for(options),
       options.offset, count_only ? 0 : options.max_results,
       count_only ? 0 : request_flags_for_columns(options.columns), options.sort},
      final_search_text(options));
}

}  // namespace qz
