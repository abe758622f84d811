// Synthetic result lists for the benchmarks: the bytes a service would send
// for a large search, built deterministically so every run sees the same list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace bench {

// RequestFlags of the narrow list: full path and name, size, date modified.
inline constexpr std::uint32_t NARROW_FLAGS = 0x4 | 0x10 | 0x40;
// Every one of the 16 known values.
inline constexpr std::uint32_t WIDE_FLAGS = 0xFFFF;

// One message body, allocated to its exact size as a WM_COPYDATA's lpData.
struct ListBytes {
  std::unique_ptr<std::byte[]> data;
  std::uint32_t size = 0;
};

// A version-2 list of count items carrying the values of request_flags.
ListBytes build_list_v2(std::uint32_t count, std::uint32_t request_flags);
// A version-1 list of count items in an unsorted order, paths differing in
// case here and there so the path sort has work to do. With a folder, every
// path lies under it (the folder's own case varies as well).
ListBytes build_list_v1(std::uint32_t count, std::u16string_view folder = {});

}  // namespace bench
