#pragma once

#include "core/foundation/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orrinel {

// What the session will do with our autostart file. The codes are fixed: callers map them like the status
// codes of a login-item service.
enum class AutostartState : int {
    absent = 0,            // no file: nothing starts at login
    enabled = 1,           // a file the session starts at login
    switchedOff = 2,       // the user turned the entry off (Hidden=true or X-GNOME-Autostart-enabled=false)
    executableMissing = 3, // the file names a program that is no longer there (or no program at all)
};

struct AutostartFailure {
    std::string description;
    friend bool operator==(const AutostartFailure&, const AutostartFailure&) = default;
};

// One application's file in the user's autostart folder, "$XDG_CONFIG_HOME/autostart/<id>.desktop".
class AutostartEntry {
public:
    explicit AutostartEntry(std::filesystem::path file) : m_file(std::move(file)) {}

    // The entry of the application with this identifier in the user's autostart folder.
    static AutostartEntry forApplication(std::string_view applicationId);
    // "$XDG_CONFIG_HOME/autostart" (by the base-directory rules).
    static std::filesystem::path userAutostartDirectory();
    // The path of the running program.
    static std::filesystem::path currentExecutable();

    const std::filesystem::path& file() const { return m_file; }

    AutostartState state() const;
    // Writes the file atomically, replacing any earlier one: the session sees the old file or the new, never
    // half.
    Expected<void, AutostartFailure> install(std::string_view name,
                                             const std::filesystem::path& executable) const;
    // Removing a file that is not there succeeds.
    Expected<void, AutostartFailure> remove() const;

private:
    std::filesystem::path m_file;
};

} // namespace orrinel
