// write_rows for every OutputFormat into the test double's byte sinks: the
// console rows to redirected standard output, the exports to a file.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>

#include "app/options.h"
#include "bench_lists.h"
#include "export/export_formats.h"
#include "export/export_writer.h"
#include "fake_os.h"
#include "output/column_rules.h"
#include "output/console_text.h"
#include "output/row_writer.h"

namespace {

constexpr std::size_t SINK_BYTES = std::size_t{1} << 28;

// The run sequence's steps from the finalised options to the first row.
std::unique_ptr<qz::Options> prepare(std::int32_t format, std::initializer_list<std::uint32_t> ids,
                                     bool highlight) {
  fake::reset();
  fake::state().stdout_bytes.reserve(SINK_BYTES);
  auto options = std::make_unique<qz::Options>();
  qz::Options& o = *options;
  qz::probe_console(o);
  for (std::uint32_t id : ids) qz::add_column(o.columns, id);
  o.highlight = highlight;
  o.output_format = format;
  qz::finalise_default_and_highlight(o);
  if (format != qz::OUTPUT_CONSOLE) {
    qz::export_open(o, u"C:\\out\\bench");
    fake::state().files["C:\\out\\bench"].bytes.reserve(SINK_BYTES);
    qz::finalise_for_export(o);
    qz::export_start(o);
    qz::export_format_setup(o);
  }
  return options;
}

void rows(benchmark::State& state, const bench::ListBytes& bytes, std::int32_t format,
          std::initializer_list<std::uint32_t> ids, bool highlight = false) {
  const qz::ResultListV2 list = bench::open(bytes);
  for (auto _ : state) {
    state.PauseTiming();
    auto options = prepare(format, ids, highlight);
    state.ResumeTiming();
    qz::write_rows(*options, list, 0, list.item_count);
    qz::flush_output(*options);
    qz::export_close(*options);
  }
  state.SetItemsProcessed(state.iterations() * list.item_count);
  std::size_t out = fake::state().stdout_bytes.size();
  for (const auto& file : fake::state().files) out += file.second.bytes.size();
  state.counters["bytes_out"] = static_cast<double>(out);
}

void BM_WriteRows(benchmark::State& state) {
  const auto format = static_cast<std::int32_t>(state.range(0));
  rows(state, bench::narrow_list(), format,
       {qz::COLUMN_FILENAME, qz::COLUMN_SIZE, qz::COLUMN_DATE_MODIFIED});
}

// The wide list with every column on the console, highlighted variants in
// place of the plain ones.
void BM_WriteRowsWideConsole(benchmark::State& state) {
  rows(state, bench::wide_list(), qz::OUTPUT_CONSOLE, {0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       true);
}

void BM_WriteRowsWideCsv(benchmark::State& state) {
  rows(state, bench::wide_list(), qz::OUTPUT_CSV, {0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
}

}  // namespace

BENCHMARK(BM_WriteRows)
    ->ArgName("output_format")
    ->DenseRange(qz::OUTPUT_CONSOLE, qz::OUTPUT_M3U8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRowsWideConsole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRowsWideCsv)->Unit(benchmark::kMillisecond);
