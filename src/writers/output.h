// What the writers write to: standard output as probed, the export file,
// and the dates learned so far for the rows still to come.
#pragma once

#include "base/local_time.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"

namespace qz {

struct Output {
  ConsoleState console;
  ExportWriter exporter;
  // The locale's date order, asked once per run, and the zone offsets
  // already asked.
  DateMemo dates;
};

}  // namespace qz
