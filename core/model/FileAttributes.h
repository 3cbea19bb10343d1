#pragma once

#include "core/foundation/Date.h"
#include "core/model/FileIdentity.h"
#include "core/model/FileVersion.h"
#include "core/naming/FileKind.h"

#include <cstdint>
#include <string>

namespace orrinel {

// What the file system reports about one item. Compared field by field, dates exactly.
struct FileAttributes {
    std::string name;                // last path component
    int64_t size = 0;                // bytes; 0 when the file system reports none
    Date modifiedAt;                 // when the content last changed
    Date changedAt;                  // when the content or the item's status last changed, however dated
    FileKind kind = FileKind::other; // decided from the name alone
    FileIdentity identity;
    bool isDirectory = false;    // packages included
    bool isPackage = false;      // a folder presented as one document
    bool isSymbolicLink = false; // a link or alias that only points elsewhere
    bool isHidden = false;
    bool isUbiquitousPlaceholder = false; // a cloud item whose current version is not on this disk
    bool isDownloading = false;           // a cloud item still being downloaded

    // The state of the content these attributes were taken from.
    FileVersion version() const { return {identity, size, modifiedAt, changedAt}; }

    friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

} // namespace orrinel
