// The reply window's handling of result lists.
#pragma once

#include <cstdint>

#include "platform/os.h"

namespace qz {

struct Options;

inline constexpr std::uint32_t REPLY_LIST_V1 = 0;
inline constexpr std::uint32_t REPLY_LIST_V2 = 1;
inline constexpr std::uint32_t ITEM_NAME_ONLY = 0x2;

// The os::CopyDataHandler of the reply window; context is the Options.
bool reply_window_proc(void* context, const os::CopyData& message);

void print_result_list_v1(Options& options, const std::byte* data, std::uint32_t size);

}  // namespace qz
