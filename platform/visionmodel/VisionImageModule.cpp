#include "platform/visionmodel/VisionImageModule.h"

#include "core/foundation/Log.h"

#include <dlfcn.h>

namespace orrinel {

VisionImageModule& VisionImageModule::besideProgram() {
    static VisionImageModule module = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        return VisionImageModule(error ? std::filesystem::path(fileName) : self.parent_path() / fileName);
    }();
    return module;
}

const VisionImageModule::Entry* VisionImageModule::entry() {
    std::call_once(m_loaded, [this] {
        // Never unloaded: what it handed out stays in use for the life of the process.
        void* module = ::dlopen(m_file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            log::error("visionmodel", "the picture preparation cannot be loaded: {}", ::dlerror());
            return;
        }
        const auto find = reinterpret_cast<const Entry* (*)()>(::dlsym(module, entrySymbol));
        m_entry = find ? find() : nullptr;
    });
    return m_entry;
}

bool VisionImageModule::isAvailable() {
    return entry() != nullptr;
}

std::optional<visionimage::PreparedImage> VisionImageModule::prepare(const std::filesystem::path& file,
                                                                     double maxDimension) {
    if (const Entry* loaded = entry(); loaded && loaded->prepare) {
        return loaded->prepare(file, maxDimension);
    }
    return visionimage::PreparedImage::asItIs(file);
}

} // namespace orrinel
