// The run sequence: everything one run of qz does, in order.
#include "app/run.h"

#include "app/options.h"
#include "cmdline/fatal.h"
#include "cmdline/switch_table.h"
#include "cmdline/tokenizer.h"
#include "export/export_formats.h"
#include "export/export_writer.h"
#include "output/column_rules.h"
#include "output/console_text.h"
#include "platform/os.h"
#include "service/run_count.h"
#include "service/search_text.h"
#include "service/service_window.h"
#include "settings/settings.h"

namespace qz {
namespace {

enum class Next { FINALISE, CLEAN_UP };

void start_up(Options& options) {
  probe_console(options);
  // Also routes the window's WM_COPYDATA to reply_window_proc.
  create_reply_window(options);
  init_search_buffers(options);
  load_settings_file(options);
}

// The program's own name is skipped; a run-count command counts only as
// the first argument and replaces the whole search.
Next read_command_line(Options& options, CommandLine& line, RunCountMessage& run_count) {
  line.pos = os::command_line();
  if (line.pos == nullptr || !read_token(line) || !read_token(line)) return Next::FINALISE;
  if (read_run_count_command(line, run_count)) {
    send_run_count_message(options, run_count);
    return Next::CLEAN_UP;
  }
  do {
    if (handle_token(options, line) == TokenResult::END_RUN) return Next::CLEAN_UP;
  } while (read_token(line));
  return Next::FINALISE;
}

bool search_given(const Options& options) {
  return !search_text_empty(options) || options.filter_text[0] != 0 ||
         options.max_results != 0xFFFFFFFFu || options.get_result_count != 0;
}

// Sort direction, -save-settings and the empty-search rules; false when
// the run ends here.
bool finalise(Options& options) {
  apply_sort_direction(options);
  if (options.save_settings != 0) {
    if (!save_settings_file(options)) fatal_exit(ERROR_SAVE_SETTINGS);
    write_text(options, u"Settings saved.\r\n");
    return false;
  }
  if (!search_given(options)) {
    if (options.empty_search_help != 0) {
      print_help(options);
      return false;
    }
    if (options.hide_empty_search_results != 0) return false;
  }
  finalise_default_and_highlight(options);
  terminate_search_text(options);
  if (options.output_format != OUTPUT_CONSOLE) {
    finalise_for_export(options);
    export_start(options);
    export_format_setup(options);
  }
  wrap_filters(options);
  return true;
}

void clean_up(Options& options, CommandLine& line, RunCountMessage& run_count) {
  run_count.payload = {};
  line.current_token = {};
  options.search_text = {};
  options.filter_text = {};
  export_close(options);
  if (options.user32_module != 0) os::free_library(options.user32_module);
  options.user32_module = 0;
  flush_output(options);
}

}  // namespace

int run() {
  Options options;
  set_fatal_context(&options);
  install_out_of_memory_handler();
  start_up(options);
  CommandLine line;
  RunCountMessage run_count;
  if (read_command_line(options, line, run_count) == Next::FINALISE && finalise(options)) {
    connect_and_query(options);
    run_message_loop();
  }
  clean_up(options, line, run_count);
  set_fatal_context(nullptr);
  return 0;
}

}  // namespace qz
