// The run-count messages' payloads.
#include "wire/run_count_message.h"

#include <cstring>

#include "base/wire_bytes.h"

namespace qz {

// `count` goes into the payload only for RUN_COUNT_SET; with any other code it is ignored.
RunCountMessage make_run_count_message(std::uint32_t code, std::u16string_view name,
                                       std::uint32_t count) {
  RunCountMessage message;
  message.code = code;
  const std::size_t name_at = code == RUN_COUNT_SET ? 4 : 0;
  // The zero fill leaves the terminator behind the name: a set with three units takes 4 + 6 + 2 =
  // 12 bytes.
  message.payload.assign(name_at + 2 * name.size() + 2, 0);
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!name.empty()) std::memcpy(message.payload.data() + name_at, name.data(), 2 * name.size());
  if (code == RUN_COUNT_SET) store_u32(message.payload.data(), count);
  return message;
}

}  // namespace qz
