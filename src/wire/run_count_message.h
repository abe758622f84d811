// The run-count messages: -get-run-count, -set-run-count and -inc-run-count
// as the service reads them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qz {

inline constexpr std::uint32_t RUN_COUNT_GET = 20;
inline constexpr std::uint32_t RUN_COUNT_SET = 22;
inline constexpr std::uint32_t RUN_COUNT_INC = 24;

struct RunCountMessage {
  std::uint32_t code = 0;
  std::vector<unsigned char> payload;
};

// The file name whole, with its terminator, whatever its length; the set
// form puts the new count before it.
RunCountMessage make_run_count_message(std::uint32_t code, std::u16string_view name,
                                       std::uint32_t count);

}  // namespace qz
