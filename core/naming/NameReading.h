#pragma once

// Readers and patterns that the metadata namer and the rename planner apply alike to dates and old file
// names. Internal to the naming layer.

#include "core/foundation/Regex.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrinel::reading {

// A number written in ASCII digits, nothing else.
std::optional<int> asciiNumber(std::string_view digits);

// "2026-07-14" from a year as written and a month and day, or nothing when the month or day is out of range.
std::optional<std::string> dayText(std::string_view year, int month, int day);

bool isAscii(std::string_view text);

// The tidying patterns for old names: copy number "(2)", copy word, version word, a date inside the name, and
// white space runs.
const Regex& copyNumberSuffix();
const Regex& copyWordSuffix();
const Regex& versionWordSuffix();
const Regex& embeddedDate();
const Regex& whiteSpaceRun();

} // namespace orrinel::reading
