#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers to and from text without the C locale: a desktop session under de or fr must not turn "0.35" into
// "0,35".
namespace orrinel::numbers {

// Shortest text that reads back as the same double ("0.35", "1", "1e+21").
std::string format(double value);
// Fixed number of decimals ("0.350" for 3).
std::string formatFixed(double value, int decimals);

std::optional<double> parseDouble(std::string_view text);
std::optional<int64_t> parseInt(std::string_view text);

// Exactly `count` ASCII digits at `at` read as a number, as date fields are written; none when the text is
// shorter or holds anything else there.
std::optional<int> fixedDigits(std::string_view text, std::size_t at, std::size_t count);

} // namespace orrinel::numbers
