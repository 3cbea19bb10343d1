#include "platform/files/PathResolution.h"

#include <filesystem>
#include <system_error>

namespace orrinel::platform {
namespace {

std::string folded(const std::string& path) {
    std::string out = std::filesystem::path(path).lexically_normal().native();
    while (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out.empty() ? std::string(".") : out;
}

} // namespace

std::string resolvedPath(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string standard = folded(path);
    if (standard.front() != '/') {
        // weakly_canonical resolves the existing leading part and keeps the rest as written.
        std::error_code error;
        const fs::path canonical = fs::weakly_canonical(standard, error);
        return error ? standard : folded(canonical.native());
    }
    // weakly_canonical asks the disk about each component several times over; this takes one canonical when
    // the path exists and, when it does not, one more for each missing component up to the part that does.
    // A path whose first component is missing is known after one look.
    std::string existing = standard;
    std::size_t cut = existing.size();
    bool firstTry = true;
    while (true) {
        std::error_code error;
        const fs::path canonical = fs::canonical(existing, error);
        if (!error) {
            std::string out = canonical.native();
            if (cut < standard.size()) {
                if (out.back() != '/') {
                    out.push_back('/');
                }
                out.append(standard, cut + 1);
            }
            return out;
        }
        if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            return standard;
        }
        if (firstTry) {
            firstTry = false;
            if (!fs::exists(standard.substr(0, standard.find('/', 1)), error) && !error) {
                return standard;
            }
        }
        const std::size_t slash = existing.rfind('/');
        if (slash == 0) {
            return standard; // nothing below the root exists
        }
        existing.resize(slash);
        cut = slash;
    }
}

} // namespace orrinel::platform
