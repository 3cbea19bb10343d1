#pragma once

#include <fmt/format.h>

#include <memory>
#include <string_view>

// The program's log: one sink for the whole process, categories per part ("shell", "fsevents", "filesystem",
// ...). The core writes through here; the platform layer installs the system journal as the sink at start-up.
namespace orrinel::log {

enum class Level { debug, info, notice, error, fault };

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(Level level, std::string_view category, std::string_view message) = 0;
};

// Replaces the process's sink; none restores the default (standard error, notice and above).
void setSink(std::shared_ptr<Sink> sink);
void write(Level level, std::string_view category, std::string_view message);

template <class... Args>
void debug(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::debug, category, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void info(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::info, category, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void notice(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::notice, category, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void error(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::error, category, fmt::format(format, std::forward<Args>(args)...));
}

} // namespace orrinel::log
