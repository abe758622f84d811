// Value formatting over the sizes and dates of the narrow list.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_lists.h"
#include "fake_os.h"
#include "field_readers.h"
#include "model/options.h"
#include "sinks/byte_row.h"
#include "writers/format.h"

namespace {

// Reads the whole column up front, so the timed loop of format_all works on plain numbers and
// parses no list.
std::vector<std::uint64_t> values_of(std::uint32_t column) {
  const qz::ResultListV2 list = bench::open(bench::narrow_list());
  std::vector<std::uint64_t> values(list.item_count);
  for (std::uint32_t i = 0; i < list.item_count; ++i) qz::read_u64(list, i, column, values[i]);
  return values;
}

// Every value of the list through one formatter.
template <typename Format>
void format_all(benchmark::State& state, const std::vector<std::uint64_t>& values, Format format) {
  // One buffer serves every value, each text overwriting the last; DoNotOptimize keeps the
  // compiler from dropping the unused result.
  char16_t buffer[qz::TEXT_FIELD_UNITS];
  for (auto _ : state) {
    for (std::uint64_t value : values) benchmark::DoNotOptimize(format(buffer, value));
  }
  // One iteration formats all values, so the reported rate is per value.
  state.SetItemsProcessed(state.iterations() * values.size());
}

void BM_FormatSize(benchmark::State& state) {
  static const std::vector<std::uint64_t> sizes = values_of(qz::COLUMN_SIZE);
  qz::Options options;
  options.size_format = static_cast<qz::SizeFormat>(state.range(0));
  format_all(state, sizes, [&](char16_t* buffer, std::uint64_t size) {
    return qz::format_size(options, buffer, size);
  });
}

// Through the test double's calendar: qz's share is what this measures
// beyond the conversions themselves.
void BM_FormatDate(benchmark::State& state) {
  static const std::vector<std::uint64_t> dates = values_of(qz::COLUMN_DATE_MODIFIED);
  fake::reset();
  qz::Options options;
  qz::DateMemo memo;
  options.date_format = static_cast<qz::DateFormat>(state.range(0));
  format_all(state, dates, [&](char16_t* buffer, std::uint64_t date) {
    return qz::format_date(options, memo, buffer, date);
  });
  state.counters["locale_queries"] = fake::state().locale_queries;
}

// The same values as a row of bytes takes them: formatted, then narrowed
// into the row's room. What this adds to BM_FormatSize and BM_FormatDate
// is all a formatting straight into bytes could save.
template <typename Format>
void format_all_as_bytes(benchmark::State& state, const std::vector<std::uint64_t>& values,
                         Format format) {
  char16_t buffer[qz::TEXT_FIELD_UNITS];
  char bytes[qz::TEXT_FIELD_UNITS];
  for (auto _ : state) {
    for (std::uint64_t value : values) {
      qz::ByteRow row(qz::ByteRoom{bytes, bytes + sizeof bytes});
      row.text(std::u16string_view(buffer, format(buffer, value)));
      benchmark::DoNotOptimize(row.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}

void BM_FormatSizeAsBytes(benchmark::State& state) {
  static const std::vector<std::uint64_t> sizes = values_of(qz::COLUMN_SIZE);
  qz::Options options;
  format_all_as_bytes(state, sizes, [&](char16_t* buffer, std::uint64_t size) {
    return qz::format_size(options, buffer, size);
  });
}

void BM_FormatDateAsBytes(benchmark::State& state) {
  static const std::vector<std::uint64_t> dates = values_of(qz::COLUMN_DATE_MODIFIED);
  fake::reset();
  qz::Options options;
  qz::DateMemo memo;
  format_all_as_bytes(state, dates, [&](char16_t* buffer, std::uint64_t date) {
    return qz::format_date(options, memo, buffer, date);
  });
}

}  // namespace

BENCHMARK(BM_FormatSizeAsBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatDateAsBytes)->Unit(benchmark::kMillisecond);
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
