// Reading result lists: locate_field per item, and the version-1 path sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_lists.h"
#include "field_readers.h"
#include "model/columns.h"
#include "wire/result_list_v1.h"
#include "wire/sort_v1.h"

namespace {

// Every item's value of one column; the wide list's highlighted filename
// is its last value, so each lookup walks all fifteen before it.
void locate_field(benchmark::State& state, const bench::ListBytes& bytes, std::uint32_t column) {
  const qz::ResultListV2 list = bench::open(bytes);
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < list.item_count; ++i) {
      benchmark::DoNotOptimize(qz::locate_field(list, i, column));
    }
  }
  state.SetItemsProcessed(state.iterations() * list.item_count);
}

void BM_LocateFieldNarrowDateModified(benchmark::State& state) {
  locate_field(state, bench::narrow_list(), qz::COLUMN_DATE_MODIFIED);
}
void BM_LocateFieldWideLast(benchmark::State& state) {
  locate_field(state, bench::wide_list(), qz::COLUMN_HIGHLIGHTED_FILENAME);
}
void BM_LocateFieldWideSize(benchmark::State& state) {
  locate_field(state, bench::wide_list(), qz::COLUMN_SIZE);
}

// The re-sort by path alone, as the reply handler orders the records, with
// as many helper threads as the argument; beside it, a comparison sort of
// the records by the same order.
void sort_v1_by_path(benchmark::State& state, const bench::ListBytes& bytes) {
  const qz::ResultListV1 list = qz::open_result_list_v1(bytes.data.get(), bytes.size);
  for (auto _ : state) {
    std::vector<std::uint32_t> order = qz::order_by_path(list, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * list.items_in_bounds);
}

void BM_SortV1ByPath(benchmark::State& state) { sort_v1_by_path(state, bench::v1_list()); }

// Every path under one folder: what the records share is skipped, not
// read round after round.
void BM_SortV1ByPathInOneFolder(benchmark::State& state) {
  sort_v1_by_path(state, bench::v1_folder_list());
}

void BM_SortV1ByComparison(benchmark::State& state) {
  const bench::ListBytes& bytes = bench::v1_list();
  const qz::ResultListV1 list = qz::open_result_list_v1(bytes.data.get(), bytes.size);
  std::vector<qz::ItemV1> items(list.items_in_bounds);
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < list.items_in_bounds; ++i) items[i] = qz::item_v1(list, i);
    std::sort(items.begin(), items.end(), [&](const qz::ItemV1& a, const qz::ItemV1& b) {
      return qz::compare_v1_items(a, b, list) < 0;
    });
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations() * list.items_in_bounds);
}

}  // namespace

BENCHMARK(BM_LocateFieldNarrowDateModified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateFieldWideLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateFieldWideSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortV1ByPath)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortV1ByPathInOneFolder)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortV1ByComparison)->Unit(benchmark::kMillisecond);
