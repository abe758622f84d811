// What every row of a run of rows is formatted with, on each of its paths:
// console rows, the Pager's line, export rows, and rows on worker threads.
#pragma once

#include <string>

#include "base/local_time.h"
#include "model/formats.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "wire/result_list.h"

namespace qz {

// The options, the list and the console are only read; the dates memo and
// the scratch text belong to the thread that formats the row, so a worker
// has its own.
struct RowContext {
  const Options& options;
  const ResultListV2& list;
  // Whether colours show, and the attribute a coloured column returns to.
  const ConsoleState& console;
  DateMemo& dates;
  // A text the list holds at an odd address is read through this copy.
  std::u16string& scratch;

  // The row of the format the rows are written in.
  const FormatInfo& format() const { return format_info(options.output_format); }
};

}  // namespace qz
