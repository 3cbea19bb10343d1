#pragma once

#include <filesystem>

namespace orrinel {

// Access to a watched folder held across calls, as a sandbox would demand it. Every granted start is matched
// by at most one stop.
class FolderScope {
public:
    virtual ~FolderScope() = default;
    // True when access is granted and must later be given back.
    virtual bool startAccessing(const std::filesystem::path& folder) = 0;
    virtual void stopAccessing(const std::filesystem::path& folder) = 0;
};

// Linux has no sandbox scope: access is always there, so it is always granted and giving it back does
// nothing.
class LiveFolderScope : public FolderScope {
public:
    bool startAccessing(const std::filesystem::path&) override { return true; }
    void stopAccessing(const std::filesystem::path&) override {}
};

} // namespace orrinel
