/*
 * Turns a result-list message into console output and then asks the message loop to end. The
 * message code picks the list version; each version's function opens the raw bytes as a list, then
 * writes either the total alone or the items, as the options say. The options travel as the
 * untyped handler context, so the pointer registered with the handler must be an Options.
 */
#include "service/reply.h"

#include "app/options.h"
#include "output/console_text.h"
#include "output/pager.h"
#include "output/row_writer.h"
#include "service/result_list.h"
#include "service/result_list_v1.h"
#include "service/v1_lines.h"

namespace qz {

namespace {

void write_count_line(Options& options, std::uint32_t count) {
  write_unsigned(options, count);
  write_text(options, u"\r\n");
}

void handle_list_v2(Options& options, const os::CopyData& message) {
  const ResultListV2 list = open_result_list_v2(message.data, message.size);
  if (options.get_result_count != 0) {
    // With an unreadable header no count is written, rather than a misleading 0.
    if (list.header_ok) write_count_line(options, list.total_results);
  } else if (list.items_in_bounds == 0) {
    // Nothing to show.
  } else if (options.pause != 0 && pager_available(options)) {
    run_pager(options, list);
  } else {
    write_rows(options, list, 0, list.items_in_bounds);
  }
  // Reached on every branch, an empty list included, so the wait for a reply ends in each case.
  os::post_quit();
}

}  // namespace

bool reply_window_proc(void* context, const os::CopyData& message) {
  Options& options = *static_cast<Options*>(context);
  switch (message.code) {
    case REPLY_LIST_V1:
      print_result_list_v1(options, message.data, message.size);
      return true;
    case REPLY_LIST_V2:
      handle_list_v2(options, message);
      return true;
    default:
      // An unknown code posts no quit, and false hands the message back as not handled.
      return false;
  }
}

void print_result_list_v1(Options& options, const std::byte* data, std::uint32_t size) {
  const ResultListV1 list = open_result_list_v1(data, size);
  if (options.get_result_count != 0) {
    if (list.has_total) write_count_line(options, list.total_results);
  } else {
    write_v1_items(options, list);
  }
  os::post_quit();
}

}  // namespace qz
