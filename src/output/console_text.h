// Console text output: the probe and the text primitives. Each primitive
// goes to one target, chosen on every call: the Pager line when it is
// active, redirected standard output, or the console.
#pragma once

#include <cstdint>
#include <string_view>

#include "output/byte_row.h"

namespace qz {

struct Options;

void probe_console(Options& options);

void write_text(Options& options, std::u16string_view text);
void write_fill(Options& options, std::uint32_t count, char fill);
void write_highlighted(Options& options, std::u16string_view text);
std::uint32_t display_length(std::u16string_view text);
void write_unsigned(Options& options, std::uint32_t value);

// current_attribute = attribute, applied to a console.
void set_attribute(Options& options, std::uint32_t attribute);

// For rows written straight into redirected output's pending block: its
// free room while the next text would go there as plain ASCII bytes
// (empty otherwise), and the bytes of a row put there.
ByteRoom redirected_room(Options& options);
void commit_redirected(Options& options, std::size_t bytes);
// Bytes already in redirected output's code page, after what is held.
void write_redirected_bytes(Options& options, const char* bytes, std::size_t size);

// Hands output held for redirected standard output to the system. Called
// before standard error is written, before the console is drawn on
// directly, and at the end of the run.
void flush_output(Options& options);

}  // namespace qz
