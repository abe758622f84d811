// Standard output as the run writes text to it: the probe at start-up, and
// the text primitives, which write to the console or, when output is
// redirected, into its buffered byte sink in the console's code page.
#include "sinks/console_text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "sinks/byte_sink.h"
#include "sinks/code_page_flags.h"
#include "sinks/highlight.h"
#include "sinks/shown_text.h"

namespace qz {

namespace {

constexpr std::size_t BLOCK_BYTES = REDIRECTED_OUTPUT.block;

bool is_ascii_identity(std::uint32_t code_page) {
  static constexpr std::uint32_t pages[] = {0,    437,  850,  932,  936,  949,  950,  1250, 1251,
                                            1252, 1253, 1254, 1255, 1256, 1257, 1258, 65001};
  return std::find(std::begin(pages), std::end(pages), code_page) != std::end(pages);
}

enum class Target { REDIRECTED, CONSOLE };

Target current_target(const ConsoleState& console) {
  return console.output_is_console ? Target::CONSOLE : Target::REDIRECTED;
}

// Redirected output's sink, its buffer allocated with the first text.
ByteSink& redirected(ConsoleState& console) {
  if (!console.redirected.bytes) sink_start(console.redirected);
  return console.redirected;
}

char* room_for(ConsoleState& console, std::size_t bytes) {
  return sink_room(redirected(console), bytes);
}

void commit(ConsoleState& console, std::size_t bytes) { sink_commit(console.redirected, bytes); }

// The text is converted on its own, so the bytes are those of one
// conversion per text: straight into the buffer when four bytes a unit are
// sure to be room enough, else by the size the conversion asks for.
void append_converted(ConsoleState& console, std::u16string_view text) {
  const int units = static_cast<int>(text.size());
  const std::uint32_t flags = conversion_flags(console.code_page);
  if (text.size() <= BLOCK_BYTES / 4) {
    char* out = room_for(console, text.size() * 4);
    if (out == nullptr) return;
    const int bytes = os::wide_to_multibyte(console.code_page, text.data(), units, out,
                                            static_cast<int>(text.size() * 4), flags);
    if (bytes > 0) {
      commit(console, static_cast<std::size_t>(bytes));
      return;
    }
  }
  // Long texts, and code pages that need more than four bytes a unit.
  if (text.size() > INT_MAX / 8) return;
  const int needed =
      os::wide_to_multibyte(console.code_page, text.data(), units, nullptr, 0, flags);
  if (needed <= 0) return;
  const auto size = static_cast<std::size_t>(needed);
  if (char* out = size <= BLOCK_BYTES ? room_for(console, size) : nullptr) {
    if (os::wide_to_multibyte(console.code_page, text.data(), units, out, needed, flags) > 0) {
      commit(console, size);
    }
    return;
  }
  std::vector<char> converted(size);
  const int bytes =
      os::wide_to_multibyte(console.code_page, text.data(), units, converted.data(), needed, flags);
  if (bytes > 0) sink_put(redirected(console), converted.data(), static_cast<std::size_t>(bytes));
}

void append_redirected(ConsoleState& console, std::u16string_view text) {
  if (console.redirected.closed || text.empty()) return;
  if (console.code_page_ascii && text.size() <= BLOCK_BYTES) {
    char* out = room_for(console, text.size());
    if (out == nullptr) return;
    if (narrow_ascii(out, text.data(), text.size())) {
      commit(console, text.size());
      return;
    }
  }
  append_converted(console, text);
}

void append_fill(ConsoleState& console, std::uint32_t count, char fill) {
  while (count > 0 && !console.redirected.closed) {
    const std::size_t piece = std::min<std::size_t>(count, BLOCK_BYTES);
    char* out = room_for(console, piece);
    if (out == nullptr) return;
    std::memset(out, fill, piece);
    commit(console, piece);
    count -= static_cast<std::uint32_t>(piece);
  }
}

void write_to_console(const ConsoleState& console, std::u16string_view text) {
  if (!text.empty()) os::write_console(console.output_handle, text.data(), text.size());
}

void write_to_target(ConsoleState& console, std::u16string_view text) {
  switch (current_target(console)) {
    case Target::REDIRECTED:
      append_redirected(console, text);
      break;
    case Target::CONSOLE:
      write_to_console(console, text);
      break;
  }
}

// NO_COLOR set to anything but the empty text.
bool no_color_asked() {
  char16_t value[2];
  return os::environment_value(u"NO_COLOR", value, 2) != 0;
}

// On a console the fill goes out as bytes with WriteFile, in pieces of a
// fixed stack block.
void write_fill_bytes(const ConsoleState& console, std::uint32_t count, char fill) {
  char block[4096];
  std::memset(block, fill, sizeof block);
  while (count > 0) {
    std::uint32_t piece = std::min<std::uint32_t>(count, sizeof block);
    std::uint32_t written = 0;
    os::write_file(console.output_handle, block, piece, written);
    count -= piece;
  }
}

}  // namespace

void probe_console(ConsoleState& console) {
  console.output_handle = os::std_output();
  os::ScreenInfo info;
  if (os::console_mode(console.output_handle) && os::screen_info(console.output_handle, info)) {
    console.console_width = info.right - info.left + 1;
    console.window_rows = info.bottom - info.top + 1;
    console.window_left = info.left;
    console.cursor_row = info.cursor_y;
    if (console.console_width == 0 || console.window_rows == 0) {
      console.console_width = info.size_x;
      console.window_rows = info.size_y;
    }
    console.buffer_rows = info.size_y;
    console.current_attribute = info.attributes;
    console.default_attribute = info.attributes;
    console.output_is_console = true;
    console.colors_shown = !no_color_asked();
  }
  console.redirected.handle = console.output_handle;
  console.code_page = os::console_input_code_page();
  console.code_page_ascii = is_ascii_identity(console.code_page);
}

void use_output_code_page(ConsoleState& console, std::uint32_t code_page) {
  console.code_page = code_page;
  console.code_page_ascii = is_ascii_identity(code_page);
}

void write_text(ConsoleState& console, std::u16string_view text) { write_to_target(console, text); }

void write_value(ConsoleState& console, std::u16string_view text) {
  switch (current_target(console)) {
    case Target::REDIRECTED:
      append_redirected(console, text);
      break;
    case Target::CONSOLE: {
      std::u16string copy;
      write_to_console(console, shown_text(text, copy));
      break;
    }
  }
}

void write_fill(ConsoleState& console, std::uint32_t count, char fill) {
  switch (current_target(console)) {
    case Target::REDIRECTED:
      append_fill(console, count, fill);
      break;
    case Target::CONSOLE:
      write_fill_bytes(console, count, fill);
      break;
  }
}

bool write_highlighted(ConsoleState& console, std::u16string_view text,
                       std::uint32_t highlight_color, std::uint32_t base) {
  return split_highlights(
      text, [&](std::u16string_view piece) { write_value(console, piece); },
      [&](bool on) { set_attribute(console, on ? highlight_color : base); });
}

void write_unsigned(ConsoleState& console, std::uint32_t value) {
  char16_t digits[10];
  std::size_t pos = sizeof digits / sizeof digits[0];
  do {
    digits[--pos] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  write_text(console, std::u16string_view(digits + pos, sizeof digits / sizeof digits[0] - pos));
}

void set_attribute(ConsoleState& console, std::uint32_t attribute) {
  // Colours cannot show on redirected output, and NO_COLOR asks for none.
  if (!console.colors_shown) return;
  console.current_attribute = attribute;
  os::set_text_attribute(console.output_handle, static_cast<std::uint16_t>(attribute));
}

ByteRoom redirected_room(ConsoleState& console) {
  if (current_target(console) != Target::REDIRECTED || !console.code_page_ascii ||
      console.redirected.closed) {
    return {};
  }
  // After every commit less than a block is held, so a block is free.
  return sink_free_room(redirected(console), BLOCK_BYTES);
}

void commit_redirected(ConsoleState& console, std::size_t bytes) { commit(console, bytes); }

void write_redirected_bytes(ConsoleState& console, const char* bytes, std::size_t size) {
  sink_stream(redirected(console), bytes, size);
}

void flush_output(ConsoleState& console) { sink_flush(console.redirected); }

}  // namespace qz
