// The benchmarks' shared lists, built once per process.
#pragma once

#include <cstdint>

#include "synthetic_list.h"
#include "wire/result_list.h"

namespace bench {

inline constexpr std::uint32_t ROWS = 1000000;

// Filename, size and date modified.
const ListBytes& narrow_list();
// Every column.
const ListBytes& wide_list();
const ListBytes& v1_list();
// The same paths, all under one folder of five levels.
const ListBytes& v1_folder_list();

inline qz::ResultListV2 open(const ListBytes& list) {
  return qz::open_result_list_v2(list.data.get(), list.size);
}

}  // namespace bench
