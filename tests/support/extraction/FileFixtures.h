#pragma once

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <string>

namespace orrinel::testing {

// Files and commands for making fixtures; the folder they go in is a TemporaryFolder.
void writeFile(const std::filesystem::path& file, const std::string& bytes);
std::string readFile(const std::filesystem::path& file);

// Runs a shell command line (arguments already quoted with `shellQuoted`); true when it exited with 0.
bool run(const std::string& commandLine);
std::string shellQuoted(const std::string& argument);

} // namespace orrinel::testing
