/*
 * Runs one case three ways into a file and times each: qz's own reply path, a plain
 * convert-and-write floor and a literal writer. The case's kind decides the list version, the
 * export format and the code page. run_qz sets up options and output, then hands the list to the
 * reply window procedure directly, without a message being sent. Its console kinds reach the file
 * by redirecting the process's standard output, so runs must not overlap.
 */
#include "bench_cases.h"

#include <memory>

#include "bench_clock.h"
#include "floor_writer.h"
#include "literal_writer.h"
#include "model/column_rules.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "wire/result_list.h"
#include "writers/export_formats.h"
#include "writers/output.h"
#include "writers/reply.h"

namespace bench {

namespace {

// Copied into the options during each run_qz, so a change affects later runs only.
int row_workers = 0;

bool is_export(const Case& c) {
  return c.kind == Kind::CSV_EXPORT || c.kind == Kind::TXT_EXPORT || c.kind == Kind::JSON_EXPORT;
}

qz::OutputFormat export_format(const Case& c) {
  switch (c.kind) {
    case Kind::CSV_EXPORT:
      return qz::OUTPUT_CSV;
    case Kind::JSON_EXPORT:
      return qz::OUTPUT_JSON;
    // run code asks only for exports, so in practice this is the TXT case.
    default:
      return qz::OUTPUT_TXT;
  }
}

// The options and the output as the run sequence leaves them for the
// query: the narrow columns, finalised, and for an export its set-up
// (header included).
struct Prepared {
  qz::Options options;
  qz::Output out;
};

std::unique_ptr<Prepared> prepared_run(const Case& c, const std::wstring& path) {
  auto run = std::make_unique<Prepared>();
  qz::Options& o = run->options;
  qz::Output& out = run->out;
  qz::probe_console(out.console);
  o.row_workers = row_workers;
  if (c.kind == Kind::V1_LINES) o.sort = 3;
  for (std::uint32_t id : {qz::COLUMN_FILENAME, qz::COLUMN_SIZE, qz::COLUMN_DATE_MODIFIED}) {
    qz::add_column(o.columns, id);
  }
  qz::finalise_default_and_highlight(o);
  if (is_export(c)) {
    o.output_format = export_format(c);
    // Both character types are 16 bits wide on Windows, so the path can be passed as it is.
    qz::export_open(out.exporter, reinterpret_cast<const char16_t*>(path.c_str()));
    qz::finalise_for_export(o);
    qz::export_start(out.exporter, qz::format_info(o.output_format).file_code_page);
    qz::export_format_setup(o, out);
  }
  return run;
}

HANDLE create(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                     nullptr);
}

}  // namespace

void set_row_workers(int workers) { row_workers = workers; }

ListBytes build_case_list(const Case& c, std::uint32_t rows) {
  return c.kind == Kind::V1_LINES ? build_list_v1(rows) : build_list_v2(rows, NARROW_FLAGS);
}

bool has_literal(const Case& c) { return c.kind != Kind::JSON_EXPORT; }

UINT case_code_page(const Case& c) {
  if (is_export(c)) return CP_UTF8;
  return GetConsoleCP();  // 0 without a console: the ANSI code page
}

double run_qz(const Case& c, const ListBytes& list, const std::wstring& path) {
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  const Stopwatch clock;
  HANDLE out = INVALID_HANDLE_VALUE;
  if (!is_export(c)) {
    // The redirect comes before prepared_run, so probe_console runs with the file already in place
    // as standard output.
    out = create(path);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
  }
  auto run = prepared_run(c, path);
  const std::uintptr_t code = c.kind == Kind::V1_LINES ? qz::REPLY_LIST_V1 : qz::REPLY_LIST_V2;
  qz::ReplyTarget target{run->options, run->out};
  qz::reply_window_proc(&target, os::CopyData{code, list.size, list.data.get()});
  // Buffered text must go out while the file handle is still open.
  qz::flush_output(run->out.console);
  qz::export_close(run->out.exporter);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  // Stopped after the close, as in the other two ways; putting the old handle back is not counted.
  const double ms = clock.milliseconds();
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  return ms;
}

double run_floor(const Case& c, const std::u16string& text, const std::wstring& path) {
  const Stopwatch clock;
  write_floor(path.c_str(), text, case_code_page(c));
  return clock.milliseconds();
}

double run_literal(const Case& c, const ListBytes& list, const std::wstring& path) {
  const Stopwatch clock;
  // Version-1 items have no columns to pick, so this case needs no options and leaves early.
  if (c.kind == Kind::V1_LINES) {
    literal_v1_lines(path.c_str(), list.data.get(), list.size, case_code_page(c));
    return clock.milliseconds();
  }
  qz::Options options;
  qz::ConsoleState console;
  qz::probe_console(console);
  for (std::uint32_t id : {qz::COLUMN_FILENAME, qz::COLUMN_SIZE, qz::COLUMN_DATE_MODIFIED}) {
    qz::add_column(options.columns, id);
  }
  // JSON would fall through to console here, but has_literal tells callers not to measure it this
  // way.
  options.output_format = c.kind == Kind::CSV_EXPORT   ? qz::OUTPUT_CSV
                          : c.kind == Kind::TXT_EXPORT ? qz::OUTPUT_TXT
                                                       : qz::OUTPUT_CONSOLE;
  const qz::ResultListV2 rows = qz::open_result_list_v2(list.data.get(), list.size);
  if (is_export(c)) {
    literal_export(path.c_str(), options, rows);
  } else {
    literal_console_rows(path.c_str(), options, rows, case_code_page(c));
  }
  return clock.milliseconds();
}

}  // namespace bench
