/*
 * Builds each list on its first use and keeps it in a function-local static, so a run pays only
 * for the lists its benchmarks ask for.
 */
#include "bench_lists.h"

namespace bench {

const ListBytes& narrow_list() {
  static const ListBytes list = build_list_v2(ROWS, NARROW_FLAGS);
  return list;
}

const ListBytes& wide_list() {
  static const ListBytes list = build_list_v2(ROWS, WIDE_FLAGS);
  return list;
}

const ListBytes& v1_list() {
  static const ListBytes list = build_list_v1(ROWS);
  return list;
}

const ListBytes& v1_folder_list() {
  static const ListBytes list =
      build_list_v1(ROWS, u"C:\\Users\\bench\\Documents\\Projects\\Clients");
  return list;
}

}  // namespace bench
