// The three list keys: "columns", "column_colors" and "column_widths".
#pragma once

namespace qz {

struct Options;

// Each builds its value into a 260-unit buffer.
void build_columns_value(const Options& options, char16_t* value);
void build_colors_value(const Options& options, char16_t* value);
void build_widths_value(const Options& options, char16_t* value);

void load_columns_value(Options& options, const char16_t* value);
void load_colors_value(Options& options, const char16_t* value);
void load_widths_value(Options& options, const char16_t* value);

}  // namespace qz
