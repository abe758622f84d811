// The run sequence: everything one run of qz does, in order.
#include "app/run.h"

#include "app/run_state.h"
#include "cmdline/help_text.h"
#include "cmdline/run_count_command.h"
#include "cmdline/switch_table.h"
#include "cmdline/tokenizer.h"
#include "model/column_rules.h"
#include "model/fatal.h"
#include "model/formats.h"
#include "model/options.h"
#include "model/search_text.h"
#include "platform/os.h"
#include "service/run_count.h"
#include "service/service_window.h"
#include "settings/settings.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "wire/run_count_message.h"
#include "writers/export_formats.h"
#include "writers/reply.h"

namespace qz {
namespace {

// Takes one run from start-up through the command line and the last option checks to the query and
// its message loop, then to clean-up. A step can end the run early, by Next::CLEAN_UP or a false
// from finalise, which skips the query but not the clean-up. A fatal error instead goes through
// hooks that work on the run's console state.
enum class Next { FINALISE, CLEAN_UP };

// Output already produced comes before the message that ends the run.
void flush_before_message(void* context) { flush_output(*static_cast<ConsoleState*>(context)); }

// A parameter or switch the run could not take is followed by the help.
void help_after_message(void* context, FatalError code) {
  if (code != ERROR_EXPECTED_PARAMETER && code != ERROR_UNKNOWN_SWITCH) return;
  ConsoleState& console = *static_cast<ConsoleState*>(context);
  print_help(console);
  flush_output(console);
}

void start_up(Options& options, RunState& state, ReplyTarget& reply) {
  probe_console(state.out.console);
  create_reply_window(state.service, reply);
  init_search_buffers(options);
  if (!ignores_settings_file(os::command_line())) load_settings_file(options);
}

// The program's own name is skipped; a run-count command counts only as
// the first argument and replaces the whole search.
Next read_command_line(Options& options, RunState& state, CommandLine& line,
                       RunCountMessage& run_count) {
  line.pos = os::command_line();
  // The first read takes the program's name, the second the first argument; without one the run
  // goes on to finalise, where the empty-search rules decide.
  if (line.pos == nullptr || !read_token(line) || !read_token(line)) return Next::FINALISE;
  if (read_run_count_command(line, run_count)) {
    send_run_count_message(options, state.service, state.out.console, run_count);
    return Next::CLEAN_UP;
  }
  do {
    if (handle_token(options, state.out, line) == TokenResult::END_RUN) return Next::CLEAN_UP;
  } while (read_token(line));
  return Next::FINALISE;
}

bool search_given(const Options& options) {
  return !search_text_empty(options) || options.filter_text[0] != 0 ||
         options.max_results != 0xFFFFFFFFu || options.get_result_count != 0 ||
         options.has_results != 0;
}

// -has-results asks for the first result alone, whatever -n and -o say,
// and writes nothing, not even an export's header.
void finalise_has_results(Options& options) {
  options.max_results = 1;
  options.offset = 0;
  options.get_result_count = 0;
}

// Sort direction, -save-settings and the empty-search rules; false when
// the run ends here.
bool finalise(Options& options, Output& out) {
  apply_sort_direction(options);
  if (options.save_settings != 0) {
    if (!save_settings_file(options)) fatal_exit(ERROR_SAVE_SETTINGS);
    write_text(out.console, u"Settings saved.\r\n");
    return false;
  }
  if (!search_given(options)) {
    if (options.empty_search_help != 0) {
      print_help(out.console);
      return false;
    }
    if (options.hide_empty_search_results != 0) return false;
  }
  if (options.utf8_output != 0) use_output_code_page(out.console, os::CP_UTF8_CODE);
  finalise_default_and_highlight(options);
  terminate_search_text(options);
  if (options.has_results != 0) finalise_has_results(options);
  const FormatInfo& format = format_info(options.output_format);
  if (format.exported && options.has_results == 0) {
    finalise_for_export(options);
    export_start(out.exporter, format.file_code_page);
    export_format_setup(options, out);
  }
  wrap_filters(options);
  return true;
}

void clean_up(Options& options, RunState& state, CommandLine& line, RunCountMessage& run_count) {
  run_count.payload = {};
  line.current_token = {};
  options.search_text = {};
  options.filter_text = {};
  finish_output(state.out);
}

}  // namespace

void install_fatal_hooks(ConsoleState& console) {
  set_fatal_hooks(FatalHooks{flush_before_message, help_after_message, &console});
}

void remove_fatal_hooks() { set_fatal_hooks(FatalHooks{}); }

int run() {
  Options options;
  RunState state;
  install_fatal_hooks(state.out.console);
  install_out_of_memory_handler();
  ReplyTarget reply{options, state.out};
  start_up(options, state, reply);
  CommandLine line;
  RunCountMessage run_count;
  bool asked = false;
  if (read_command_line(options, state, line, run_count) == Next::FINALISE &&
      finalise(options, state.out)) {
    connect_and_query(options, state.service);
    run_message_loop(state.service);
    asked = true;
  }
  clean_up(options, state, line, run_count);
  // Everything the broken list held is written; then its error.
  if (asked) report_broken_list(reply);
  remove_fatal_hooks();
  // Only a search answers -has-results; a run that saved settings did not ask.
  return asked ? completed_run_code(reply) : 0;
}

}  // namespace qz
