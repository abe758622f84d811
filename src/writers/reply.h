// The reply window's handling of result lists: which writer a list goes to.
#pragma once

#include <cstdint>

#include "platform/os.h"

namespace qz {

struct Options;
struct Output;

inline constexpr std::uint32_t REPLY_LIST_V1 = 0;
inline constexpr std::uint32_t REPLY_LIST_V2 = 1;

// What a reply is written with: the options, read as they are when the
// reply comes, and what the writers write to; and whether a result list
// was handled, after which the run's output is complete.
struct ReplyTarget {
  const Options& options;
  Output& out;
  bool handled = false;
  // For -has-results: the list held at least one result.
  bool found = false;
};

// The os::CopyDataHandler of the reply window; context is a ReplyTarget.
bool reply_window_proc(void* context, const os::CopyData& message);

}  // namespace qz
