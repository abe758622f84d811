// write_rows for every OutputFormat into the test double's byte sinks: the
// console rows to redirected standard output, the exports to a file.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>

#include "bench_lists.h"
#include "fake_os.h"
#include "model/column_rules.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "wire/result_list_v1.h"
#include "writers/export_formats.h"
#include "writers/output.h"
#include "writers/row_writer.h"
#include "writers/v1_lines.h"

namespace {

// 2 to the power 28 bytes, 256 MiB, reserved ahead so the sinks needn't grow while timed, as long
// as the output stays below it.
constexpr std::size_t SINK_BYTES = std::size_t{1} << 28;

// The run sequence's steps from the finalised options to the first row.
struct Prepared {
  qz::Options options;
  qz::Output out;
};

// Order matters: columns, highlight and format go in before the options are finalised, and an
// export opens its file before its format set-up runs.
std::unique_ptr<Prepared> prepare(qz::OutputFormat format, std::initializer_list<std::uint32_t> ids,
                                  bool highlight) {
  fake::reset();
  fake::state().stdout_bytes.reserve(SINK_BYTES);
  auto run = std::make_unique<Prepared>();
  qz::Options& o = run->options;
  qz::Output& out = run->out;
  qz::probe_console(out.console);
  for (std::uint32_t id : ids) qz::add_column(o.columns, id);
  o.highlight = highlight;
  o.output_format = format;
  qz::finalise_default_and_highlight(o);
  if (qz::format_info(format).exported) {
    qz::export_open(out.exporter, u"C:\\out\\bench");
    fake::state().files["C:\\out\\bench"].bytes.reserve(SINK_BYTES);
    qz::finalise_for_export(o);
    // Read from the options again, after finalise_for_export has had its turn, not from format.
    qz::export_start(out.exporter, qz::format_info(o.output_format).file_code_page);
    qz::export_format_setup(o, out);
  }
  return run;
}

void rows(benchmark::State& state, const bench::ListBytes& bytes, qz::OutputFormat format,
          std::initializer_list<std::uint32_t> ids, bool highlight = false) {
  const qz::ResultListV2 list = bench::open(bytes);
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts from a new Prepared, made with the timer paused so that set-up isn't
    // measured.
    auto run = prepare(format, ids, highlight);
    state.ResumeTiming();
    qz::write_rows(run->options, run->out, list, 0, list.item_count);
    // Flushing and closing are timed too, since bytes still buffered would otherwise go uncounted.
    qz::flush_output(run->out.console);
    qz::export_close(run->out.exporter);
  }
  state.SetItemsProcessed(state.iterations() * list.item_count);
  // Read after the last iteration. Adding standard output and every file works for console and
  // export formats alike, whichever received the rows.
  std::size_t out = fake::state().stdout_bytes.size();
  for (const auto& file : fake::state().files) out += file.second.bytes.size();
  state.counters["bytes_out"] = static_cast<double>(out);
}

void BM_WriteRows(benchmark::State& state) {
  const auto format = static_cast<qz::OutputFormat>(state.range(0));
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
  // The ids match the wide console run, but highlight keeps its default of false, so the plain
  // columns are asked for.
  rows(state, bench::wide_list(), qz::OUTPUT_CSV, {0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
}

// Version-1 lines to redirected standard output on two workers: in the
// order received (the argument 0) and re-sorted by path (3), which reads
// the records and texts all over the message.
void BM_WriteV1Lines(benchmark::State& state) {
  const bench::ListBytes& bytes = bench::v1_list();
  const qz::ResultListV1 list = qz::open_result_list_v1(bytes.data.get(), bytes.size);
  for (auto _ : state) {
    state.PauseTiming();
    auto run = prepare(qz::OUTPUT_CONSOLE, {}, false);
    run->options.sort = static_cast<std::uint32_t>(state.range(0));
    run->options.row_workers = 2;
    state.ResumeTiming();
    qz::write_v1_items(run->options, run->out, list);
    qz::flush_output(run->out.console);
  }
  state.SetItemsProcessed(state.iterations() * list.items_in_bounds);
  state.counters["bytes_out"] = static_cast<double>(fake::state().stdout_bytes.size());
}

}  // namespace

BENCHMARK(BM_WriteV1Lines)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRows)
    ->ArgName("output_format")
    ->DenseRange(qz::OUTPUT_CONSOLE, qz::OUTPUT_JSON)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRowsWideConsole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRowsWideCsv)->Unit(benchmark::kMillisecond);
