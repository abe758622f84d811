// The reply dispatch: a version-1 list goes to the version-1 lines, a
// version-2 list to the count, the Pager or the row writer.
#include "writers/reply.h"

#include "model/fatal.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "wire/result_list.h"
#include "wire/result_list_v1.h"
#include "writers/output.h"
#include "writers/pager.h"
#include "writers/row_writer.h"
#include "writers/v1_lines.h"

namespace qz {

namespace {

// The run's output is complete: the loop may end, whatever the service does next.
void end_reply(ReplyTarget& target) {
  target.handled = true;
  target.stage.store(ReplyStage::HANDLED);
  os::post_quit();
}

void write_count_line(ConsoleState& console, std::uint32_t count) {
  write_unsigned(console, count);
  write_text(console, u"\r\n");
}

// Rows and lines read every record, value and text: any break there is the
// run's. A count or the answer to -has-results reads the header alone.
bool writes_rows(const Options& options) {
  return options.has_results == 0 && options.get_result_count == 0;
}

BreakFlag breaks_of_rows(ReplyTarget& target) {
  return writes_rows(target.options) ? &target.broken : nullptr;
}

void handle_list_v2(ReplyTarget& target, const os::CopyData& message) {
  const Options& options = target.options;
  Output& out = target.out;
  const ResultListV2 list = open_result_list_v2(message.data, message.size, breaks_of_rows(target));
  if (!list.header_ok) note_break(&target.broken);
  if (options.has_results != 0) {
    target.found = list.items_in_bounds > 0;
  } else if (options.get_result_count != 0) {
    if (list.header_ok) write_count_line(out.console, list.total_results);
  } else if (list.items_in_bounds == 0) {
    // Nothing to show.
  } else if (options.pause != 0 && pager_available(out.console)) {
    run_pager(options, out, list);
  } else {
    write_rows(options, out, list, 0, list.items_in_bounds);
  }
  end_reply(target);
}

void print_result_list_v1(ReplyTarget& target, const std::byte* data, std::uint32_t size) {
  const Options& options = target.options;
  Output& out = target.out;
  const ResultListV1 list = open_result_list_v1(data, size, breaks_of_rows(target));
  const bool header_whole =
      options.get_result_count != 0 ? list.has_total : list.size >= V1_ITEMS_AT;
  if (!header_whole) note_break(&target.broken);
  if (options.has_results != 0) {
    target.found = list.items_in_bounds > 0;
  } else if (options.get_result_count != 0) {
    if (list.has_total) write_count_line(out.console, list.total_results);
  } else {
    write_v1_items(options, out, list);
  }
  end_reply(target);
}

}  // namespace

// A second list is handled as the first was; the watchdog cannot end the
// run while it is.
bool begin_handling(std::atomic<ReplyStage>& stage) {
  for (ReplyStage seen : {ReplyStage::WAITING, ReplyStage::HANDLED}) {
    if (stage.compare_exchange_strong(seen, ReplyStage::HANDLING)) return true;
    if (seen == ReplyStage::HANDLING) return true;
    if (seen == ReplyStage::ENDING) return false;
  }
  return false;
}

bool begin_ending(std::atomic<ReplyStage>& stage, ReplyStage from) {
  return stage.compare_exchange_strong(from, ReplyStage::ENDING);
}

int completed_run_code(const ReplyTarget& target) {
  if (target.broken.load()) return ERROR_REPLY_MALFORMED;
  return target.options.has_results != 0 && !target.found ? EXIT_NOTHING_FOUND : 0;
}

void report_broken_list(const ReplyTarget& target) {
  if (target.broken.load()) fatal_exit(ERROR_REPLY_MALFORMED);
}

void finish_output(Output& out) {
  export_close(out.exporter);
  flush_output(out.console);
}

// A list that comes once the wait has ended with an error is taken and
// not written: the run is ending without it.
bool reply_window_proc(void* context, const os::CopyData& message) {
  ReplyTarget& target = *static_cast<ReplyTarget*>(context);
  switch (message.code) {
    case REPLY_LIST_V1:
      if (begin_handling(target.stage)) print_result_list_v1(target, message.data, message.size);
      return true;
    case REPLY_LIST_V2:
      if (begin_handling(target.stage)) handle_list_v2(target, message);
      return true;
    default:
      return false;
  }
}

}  // namespace qz
