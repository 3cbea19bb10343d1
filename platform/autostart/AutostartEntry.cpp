#include "platform/autostart/AutostartEntry.h"

#include "platform/autostart/DesktopEntry.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/XdgDirectories.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

bool isRunnable(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool programExists(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return isRunnable(program);
    }
    const char* pathVariable = std::getenv("PATH");
    std::string_view search = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = search.find(':');
        const std::string_view folder = search.substr(0, colon);
        if (!folder.empty() && isRunnable(fs::path(folder) / program)) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        search.remove_prefix(colon + 1);
    }
}

} // namespace

AutostartEntry AutostartEntry::forApplication(std::string_view applicationId) {
    return AutostartEntry(userAutostartDirectory() / (std::string(applicationId) + ".desktop"));
}

fs::path AutostartEntry::userAutostartDirectory() {
    return fs::path(platform::xdgConfigHome()) / "autostart";
}

fs::path AutostartEntry::currentExecutable() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path{} : path;
}

AutostartState AutostartEntry::state() const {
    std::ifstream stream(m_file, std::ios::binary);
    if (!stream) {
        return AutostartState::absent;
    }
    std::stringstream text;
    text << stream.rdbuf();
    const auto keys = desktop_entry::mainGroup(text.str());
    const auto value = [&keys](std::string_view key) -> std::string {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string{} : desktop_entry::unescapeValue(found->second);
    };
    if (value("Hidden") == "true" || value("X-GNOME-Autostart-enabled") == "false") {
        return AutostartState::switchedOff;
    }
    const auto program = desktop_entry::execProgram(value("Exec"));
    if (!program || !programExists(*program)) {
        return AutostartState::executableMissing;
    }
    return AutostartState::enabled;
}

Expected<void, AutostartFailure> AutostartEntry::install(std::string_view name,
                                                         const fs::path& executable) const {
    if (executable.empty()) {
        return unexpected(AutostartFailure{"the program's own path is unknown"});
    }
    const std::string text =
        fmt::format("[Desktop Entry]\nType=Application\nName={}\nExec={}\n", desktop_entry::escapeValue(name),
                    desktop_entry::escapeValue(desktop_entry::quoteExecArgument(executable.string())));
    const fs::path folder = m_file.parent_path();
    if (const auto error = platform::makeDirectories(folder.string())) {
        return unexpected(
            AutostartFailure{fmt::format("could not create {}: {}", folder.string(), error.message())});
    }
    if (const auto error = platform::writeFileAtomically(m_file.string(), text)) {
        return unexpected(
            AutostartFailure{fmt::format("could not write {}: {}", m_file.string(), error.message())});
    }
    return {};
}

Expected<void, AutostartFailure> AutostartEntry::remove() const {
    if (const auto error = platform::removeFileIfPresent(m_file.string())) {
        return unexpected(
            AutostartFailure{fmt::format("could not remove {}: {}", m_file.string(), error.message())});
    }
    return {};
}

} // namespace orrinel
