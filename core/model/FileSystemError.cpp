#include "core/model/FileSystemError.h"

namespace orrinel {

std::string_view FileSystemError::kindName() const {
    switch (kind) {
    case Kind::notFound:
        return "notFound";
    case Kind::nameTaken:
        return "nameTaken";
    case Kind::permissionDenied:
        return "permissionDenied";
    case Kind::failed:
        return "failed";
    case Kind::folderChanged:
        return "folderChanged";
    case Kind::fileChanged:
        return "fileChanged";
    }
    return "failed";
}

} // namespace orrinel
