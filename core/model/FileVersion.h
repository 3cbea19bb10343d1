#pragma once

#include "core/foundation/Date.h"
#include "core/model/FileIdentity.h"

#include <cstdint>

namespace orrinel {

// One state of a file's content. A file written anew under its name has another identity; one written over in
// place keeps it but has another size or modification date, and in any case another status change date, which
// moves with every write, also one that sets the modification date back.
struct FileVersion {
    FileIdentity identity;
    int64_t size = 0;
    Date modifiedAt;
    Date changedAt;

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

} // namespace orrinel
