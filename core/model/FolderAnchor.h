#pragma once

#include "core/model/FileIdentity.h"

#include <filesystem>

namespace orrinel {

// A watched folder as it was registered: renames are made relative to this folder and only while it is still
// the same folder.
struct FolderAnchor {
    std::filesystem::path url; // the folder's resolved path
    FileIdentity identity;     // the folder's own identity when it was registered

    friend bool operator==(const FolderAnchor&, const FolderAnchor&) = default;
};

} // namespace orrinel
