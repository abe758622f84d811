// Console text output: standard output's state, the probe that fills it,
// and the text primitives, which go to the console or, when standard
// output is not one, to redirected output.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/os.h"
#include "sinks/byte_row.h"
#include "sinks/byte_sink.h"

namespace qz {

// Standard output as probed at start-up, and the attribute being written in.
struct ConsoleState {
  os::Handle output_handle = 0;
  bool output_is_console = false;
  std::int32_t console_width = 80;
  std::int32_t window_rows = 25;
  std::int32_t buffer_rows = 25;
  std::int32_t window_left = 0;
  std::int32_t cursor_row = 0;
  std::uint32_t current_attribute = 7;
  std::uint32_t default_attribute = 7;
  // Whether colours reach the screen: standard output is a console and the
  // environment variable NO_COLOR is not set, or is empty. Without them
  // the attribute stays the default one: no column colour, no highlight.
  bool colors_shown = false;

  // The code page of redirected output, asked once at probe time, and
  // whether every unit below 0x80 converts to itself in it.
  std::uint32_t code_page = 0;
  bool code_page_ascii = true;

  // Bytes for redirected output (to output_handle, given it at probe
  // time) not yet handed to the system, its buffer allocated with the
  // first text; flushed before anything else reaches the process's output
  // or error handles. A write to it that fails closes it, so that nothing
  // more is produced, and ends the run with error 10 (a full disk), or
  // lets it end as it would (a pipe whose reader has gone).
  ByteSink redirected{REDIRECTED_OUTPUT};
};

void probe_console(ConsoleState& console);
// Redirected output is written in this code page from now on, instead of
// the console's.
void use_output_code_page(ConsoleState& console, std::uint32_t code_page);

void write_text(ConsoleState& console, std::u16string_view text);
// A value of the results: as write_text, but a console shows its control
// units as '?' (sinks/shown_text.h).
void write_value(ConsoleState& console, std::u16string_view text);
void write_fill(ConsoleState& console, std::uint32_t count, char fill);
// A value with highlight markers: text between single stars in
// highlight_color, the rest in `base` (the column's colour, or the default
// attribute); a double star is one star. True when the text leaves the
// highlight in force.
bool write_highlighted(ConsoleState& console, std::u16string_view text,
                       std::uint32_t highlight_color, std::uint32_t base);
void write_unsigned(ConsoleState& console, std::uint32_t value);

// current_attribute = attribute, applied to the console, while colours
// are shown; nothing otherwise.
void set_attribute(ConsoleState& console, std::uint32_t attribute);

// For rows written straight into redirected output's buffer: its
// free room while the next text would go there as plain ASCII bytes
// (empty otherwise), and the bytes of a row put there.
ByteRoom redirected_room(ConsoleState& console);
void commit_redirected(ConsoleState& console, std::size_t bytes);
// Bytes already in redirected output's code page, after what is held.
void write_redirected_bytes(ConsoleState& console, const char* bytes, std::size_t size);

// Hands output held for redirected standard output to the system. Called
// before standard error is written, before the console is drawn on
// directly, and at the end of the run.
void flush_output(ConsoleState& console);

}  // namespace qz
