// The two search queries' payloads and the RequestFlags derived from the
// columns.
#pragma once

#include <cstdint>
#include <vector>

#include "model/columns.h"
#include "platform/os.h"

namespace qz {

struct Options;

inline constexpr std::uint32_t QUERY_V1 = 2;
inline constexpr std::uint32_t QUERY_V2 = 18;

inline constexpr std::uint32_t MATCH_CASE = 0x1;
inline constexpr std::uint32_t MATCH_WHOLE_WORD = 0x2;
inline constexpr std::uint32_t MATCH_PATH = 0x4;
inline constexpr std::uint32_t MATCH_DIACRITICS = 0x10;

std::uint32_t search_flags_for(const Options& options);
std::uint32_t request_flags_for_columns(const ColumnList& columns);

// The payloads byte for byte; replies are to go to reply_window.
std::vector<unsigned char> build_query_v1(const Options& options, os::WindowHandle reply_window);
std::vector<unsigned char> build_query_v2(const Options& options, os::WindowHandle reply_window);

}  // namespace qz
