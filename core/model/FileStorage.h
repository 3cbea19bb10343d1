#pragma once

#include "core/foundation/Expected.h"
#include "core/model/StorageError.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// A flat set of named files. Names are used as they are: no path handling, no case folding.
// Bytes travel in std::string. Implementations are shared by reference and may be called from any thread.
class FileStorage {
public:
    virtual ~FileStorage() = default;

    // The file's bytes; none when it is missing or cannot be read.
    virtual std::optional<std::string> read(std::string_view name) = 0;
    // The same, telling the two apart: none when nothing is under the name, an error when something is there
    // that cannot be read (no permission, an I/O error, a folder). A storage that cannot tell them apart
    // answers as read does.
    virtual Expected<std::optional<std::string>, StorageError> readIfPresent(std::string_view name) {
        return read(name);
    }
    // Replaces the file whole.
    virtual Expected<void, StorageError> write(std::string_view bytes, std::string_view name) = 0;
    // Adds the bytes at the end of the file (made when missing) and returns only once they would survive a
    // crash of the program or of the machine. A failure leaves the file as it was.
    virtual Expected<void, StorageError> append(std::string_view bytes, std::string_view name) = 0;
    // The same, but returns without waiting for the disk: the bytes survive a crash of the machine only once
    // a later append to the file has returned. A storage without a disk behind it has nothing to tell apart.
    virtual Expected<void, StorageError> appendWithoutFlush(std::string_view bytes, std::string_view name) {
        return append(bytes, name);
    }
    // Gives what is under `name` the name `newName`, whatever it is (a file that cannot be read, a folder);
    // an error, changing nothing, when something is already under `newName`.
    virtual Expected<void, StorageError> rename(std::string_view name, std::string_view /*newName*/) {
        return unexpected(StorageError{std::string(name) + ": this storage cannot rename"});
    }
    // Removing a name that does not exist is no error.
    virtual Expected<void, StorageError> remove(std::string_view name) = 0;
    // Why a write of the file would fail, as far as can be told without writing (a folder under the name, no
    // permission); none when it looks writable.
    virtual std::optional<StorageError> writeProblem(std::string_view name) = 0;
};

} // namespace orrinel
