// Value formatting over the sizes and dates of the narrow list.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/options.h"
#include "bench_lists.h"
#include "fake_os.h"
#include "output/format.h"

namespace {

std::vector<std::uint64_t> values_of(std::uint32_t column) {
  const qz::ResultListV2 list = bench::open(bench::narrow_list());
  std::vector<std::uint64_t> values(list.item_count);
  for (std::uint32_t i = 0; i < list.item_count; ++i) qz::read_u64(list, i, column, values[i]);
  return values;
}

void BM_FormatSize(benchmark::State& state) {
  static const std::vector<std::uint64_t> sizes = values_of(qz::COLUMN_SIZE);
  qz::Options options;
  options.size_format = static_cast<std::uint32_t>(state.range(0));
  char16_t buffer[qz::TEXT_FIELD_UNITS];
  for (auto _ : state) {
    for (std::uint64_t size : sizes)
      benchmark::DoNotOptimize(qz::format_size(options, buffer, size));
  }
  state.SetItemsProcessed(state.iterations() * sizes.size());
}

// Through the test double's calendar: qz's share is what this measures
// beyond the conversions themselves.
void BM_FormatDate(benchmark::State& state) {
  static const std::vector<std::uint64_t> dates = values_of(qz::COLUMN_DATE_MODIFIED);
  fake::reset();
  qz::Options options;
  options.date_format = static_cast<std::uint32_t>(state.range(0));
  char16_t buffer[qz::TEXT_FIELD_UNITS];
  for (auto _ : state) {
    for (std::uint64_t date : dates)
      benchmark::DoNotOptimize(qz::format_date(options, buffer, date));
  }
  state.SetItemsProcessed(state.iterations() * dates.size());
  state.counters["locale_queries"] = fake::state().locale_queries;
}

}  // namespace

BENCHMARK(BM_FormatSize)
    ->ArgName("size_format")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatDate)
    ->ArgName("date_format")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);
