// Console text output: the probe and the text primitives, which go to the
// console or, when standard output is not one, to redirected output.
#pragma once

#include <cstdint>
#include <string_view>

#include "sinks/byte_row.h"

namespace qz {

struct RunState;

void probe_console(RunState& state);
// Redirected output is written in this code page from now on, instead of
// the console's.
void use_output_code_page(RunState& state, std::uint32_t code_page);

void write_text(RunState& state, std::u16string_view text);
void write_fill(RunState& state, std::uint32_t count, char fill);
// Text between single stars in highlight_color; a double star is one star.
void write_highlighted(RunState& state, std::u16string_view text, std::uint32_t highlight_color);
void write_unsigned(RunState& state, std::uint32_t value);

// current_attribute = attribute, applied to a console.
void set_attribute(RunState& state, std::uint32_t attribute);

// For rows written straight into redirected output's buffer: its
// free room while the next text would go there as plain ASCII bytes
// (empty otherwise), and the bytes of a row put there.
ByteRoom redirected_room(RunState& state);
void commit_redirected(RunState& state, std::size_t bytes);
// Bytes already in redirected output's code page, after what is held.
void write_redirected_bytes(RunState& state, const char* bytes, std::size_t size);

// Hands output held for redirected standard output to the system. Called
// before standard error is written, before the console is drawn on
// directly, and at the end of the run.
void flush_output(RunState& state);

}  // namespace qz
