// Value formatting into 260-unit buffers. Each returns the text's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/local_time.h"
#include "platform/os.h"

namespace qz {

struct Options;

inline constexpr std::uint64_t NO_VALUE = ~static_cast<std::uint64_t>(0);

std::size_t format_decimal(char16_t* buffer, std::uint64_t value);
std::size_t format_grouped(const Options& options, char16_t* buffer, std::uint64_t value);
std::size_t append_text(char16_t* buffer, std::u16string_view text);
std::size_t append_decimal(char16_t* buffer, std::uint64_t value);
std::size_t format_size(const Options& options, char16_t* buffer, std::uint64_t bytes);
std::size_t format_date(const Options& options, DateMemo& memo, char16_t* buffer,
                        std::uint64_t filetime);
// Whether a date column is shown.
bool shows_dates(const Options& options);
// Asks the locale's date order now when dates the options show will need it.
void learn_date_order(const Options& options, DateMemo& memo);
std::size_t format_attributes(char16_t* buffer, std::uint32_t attributes);
// A date as JSON gives it, in UTC: "YYYY-MM-DDTHH:MM:SS", seven digits of
// the 100-ns remainder after a point only when it is not zero, and "Z". 0
// (nothing) for the no-value date, one the calendar cannot convert and one
// after the year 9999.
std::size_t format_json_date(char16_t* buffer, std::uint64_t filetime);

}  // namespace qz
