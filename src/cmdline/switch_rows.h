// The rows of the switch chain: patterns, the parameter each takes, and the
// effect. The chain's order is kept in switch_table.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "cmdline/switch_table.h"
#include "cmdline/tokenizer.h"
#include "model/options.h"
#include "writers/output.h"

namespace qz::switches {

enum class Parameter {
  NONE,
  TEXT,    // read_parameter: quotes removed
  TOKEN,   // read_token: quotes kept
  NUMBER,  // read_parameter, then parse_number
};

// What an effect works on; text and number hold the parameter, if any.
struct Context {
  Options& options;
  Output& out;
  CommandLine& line;
  const char16_t* token = nullptr;
  const char16_t* text = nullptr;
  std::uint32_t number = 0;
  TokenResult result = TokenResult::CONTINUE;
};

using Effect = void (*)(Context& context, std::uint32_t arg);

// All patterns of a row have the same effect; unused slots are null.
struct Row {
  std::array<const char16_t*, 4> patterns;
  Parameter parameter;
  Effect apply;
  std::uint32_t arg = 0;
};

template <auto Field, auto Value>
void set(Context& context, std::uint32_t) {
  using Type = std::remove_reference_t<decltype(context.options.*Field)>;
  context.options.*Field = static_cast<Type>(Value);
}

// The number as the field's type: a format is kept as the number given.
template <auto Field>
void store_number(Context& context, std::uint32_t) {
  using Type = std::remove_reference_t<decltype(context.options.*Field)>;
  context.options.*Field = static_cast<Type>(context.number);
}

// Groups of the chain, each in test order.
std::span<const Row> search_syntax_rows();
std::span<const Row> output_format_rows();
std::span<const Row> matching_rows();
std::span<const Row> width_rows();
std::span<const Row> number_and_settings_rows();
std::span<const Row> color_rows();
std::span<const Row> column_rows();
std::span<const Row> sort_rows();
std::span<const Row> dir_sort_rows();
std::span<const Row> result_window_rows();

// "-sort <name>": fatal error 4 for a name in no row.
void sort_by_name(Context& context, std::uint32_t);
// "-sort-<name>[-ascending|-descending]": true when the token matched.
bool apply_sort_family(Context& context);

}  // namespace qz::switches
