// Any WM_COPYDATA a service could send (any dwData, any cbData, any bytes)
// through reply_window_proc, with output options, columns, console geometry
// and Pager keys chosen by the first bytes of the input. Nothing a service
// sends may crash, read outside the message, wait for ever or end the run
// with an error.
#include <cstring>
#include <memory>

#include "app/run.h"
#include "fake_os.h"
#include "fuzz_input.h"
#include "model/column_rules.h"
#include "model/fatal.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/export_writer.h"
#include "writers/export_formats.h"
#include "writers/output.h"
#include "writers/reply.h"

namespace {

constexpr std::uint16_t kKeys[] = {13, 32, 27, 81, 40, 38, 33, 34, 36,
                                   35, 39, 37, 0,  16, 17, 18, 20, 65};
constexpr unsigned kKeyCount = sizeof kKeys / sizeof kKeys[0];

void choose_console(fuzz::Choices& in) {
  fake::State& s = fake::state();
  if (in.flag()) {
    const int width = 1 + static_cast<int>(in.below(130));
    const int rows = 1 + static_cast<int>(in.below(40));
    const int buffer = rows + static_cast<int>(in.below(60));
    fake::make_console(width, rows, buffer, static_cast<int>(in.below(buffer)));
    s.stdin_is_console = in.below(8) != 0;
  }
  s.console_input_cp = in.flag() ? 65001 : 0;
  const char16_t orders[] = {u'0', u'1', u'2', u'9'};
  const unsigned order = in.below(5);
  if (order < 4)
    s.locale_date_order = orders[order];
  else
    s.locale_date_order.reset();
  s.utc_offset_minutes = static_cast<int>(in.below(48)) * 30 - 720;
}

void choose_keys(fuzz::Choices& in) {
  fake::State& s = fake::state();
  s.idle_polls_allowed = 3;
  const unsigned count = in.below(16);
  for (unsigned k = 0; k < count; ++k) {
    const unsigned pick = in.below(kKeyCount + 2);
    if (pick < kKeyCount)
      s.input.push_back(fake::key_down(kKeys[pick]));
    else if (pick == kKeyCount)
      s.input.push_back(fake::key_up(kKeys[k % kKeyCount]));
    else
      s.input.push_back(os::InputRecord{});
  }
  // Usually leave the view the ordinary way; sometimes let the keys run out.
  if (in.below(4) != 0) s.input.push_back(fake::key_down(27));
}

void choose_options(fuzz::Choices& in, qz::Options& o) {
  const std::uint8_t mode = in.byte();
  o.output_format = static_cast<qz::OutputFormat>(mode % qz::FORMAT_COUNT);
  o.highlight = (mode >> 3) & 1;
  o.pause = (mode >> 4) & 1;
  o.get_result_count = (mode >> 5) & 1;
  const std::uint8_t formats = in.byte();
  o.size_format = static_cast<qz::SizeFormat>(formats & 7);
  o.date_format = static_cast<qz::DateFormat>((formats >> 3) & 7);
  o.digit_grouping = (formats >> 6) & 1;
  o.size_leading_zero = formats >> 7;
  o.run_count_leading_zero = in.flag();
  o.sort = in.below(8);
  o.highlight_color = in.byte();
  const unsigned columns = in.below(17);
  for (unsigned c = 0; c < columns; ++c) qz::add_column(o.columns, in.below(16));
  for (unsigned c = in.below(4); c > 0; --c) {
    const unsigned id = in.below(16);
    o.column_colors[id] = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
    o.column_color_set[id] = 1;
  }
  for (unsigned c = in.below(4); c > 0; --c) {
    const unsigned id = in.below(16);
    o.column_widths[id] = static_cast<std::int32_t>(in.below(202));
  }
}

// The steps of the run sequence between reading the command line and the
// query: column finalisation and, for an export, its set-up.
void finalise(qz::Options& o, qz::Output& out, bool to_file) {
  qz::finalise_default_and_highlight(o);
  if (!qz::format_info(o.output_format).exported) return;
  if (to_file) qz::export_open(out.exporter, u"C:\\work\\out.export");
  qz::finalise_for_export(o);
  qz::export_start(out.exporter, qz::format_info(o.output_format).file_code_page);
  qz::export_format_setup(o, out);
}

std::uintptr_t choose_code(fuzz::Choices& in) {
  const std::uint8_t pick = in.byte();
  if (pick < 0x80) return qz::REPLY_LIST_V2;
  if (pick < 0xE0) return qz::REPLY_LIST_V1;
  return pick;
}

void deliver(qz::Options& o, qz::Output& out, std::uintptr_t code, const std::uint8_t* data,
             std::size_t size) {
  // The message's own block, exactly cbData long, so any read past it shows.
  std::unique_ptr<std::byte[]> block(size == 0 ? nullptr : new std::byte[size]);
  if (size != 0) std::memcpy(block.get(), data, size);
  const os::CopyData message{code, static_cast<std::uint32_t>(size), block.get()};
  qz::ReplyTarget target{o, out};
  qz::reply_window_proc(&target, message);
  qz::flush_output(out.console);
  qz::export_close(out.exporter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fake::reset();
  fuzz::Choices in(data, size);
  choose_console(in);
  choose_keys(in);
  auto options = std::make_unique<qz::Options>();
  auto output = std::make_unique<qz::Output>();
  qz::Options& o = *options;
  qz::Output& out = *output;
  qz::install_fatal_hooks(out.console);
  try {
    qz::probe_console(out.console);
    choose_options(in, o);
    const bool to_file = in.flag();
    const std::uintptr_t code = choose_code(in);
    finalise(o, out, to_file);
    deliver(o, out, code, in.rest(), in.rest_size());
  } catch (const fake::WouldBlock&) {
    // Only the Pager waits, for keys that ran out.
    fuzz::require(fake::state().input.empty());
  }
  // No reply, however malformed, is a fatal error: ExitCalled is not caught.
  qz::remove_fatal_hooks();
  return 0;
}
