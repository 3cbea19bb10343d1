#pragma once

#include <string>
#include <string_view>

namespace orrinel {

// The one error of the file-system interface. Every case carries one text: the name or path concerned, or for
// `failed` a description of what went wrong. Equal when case and text are equal.
struct FileSystemError {
    enum class Kind {
        notFound,         // the item does not exist or its attributes cannot be read
        nameTaken,        // a rename asked for a name that another item in the folder holds
        permissionDenied, // the process may not read or change the item or folder
        failed,           // anything else, including a name that is no valid single path component
        folderChanged,    // the watched folder is no longer the folder that was registered (moved, replaced)
        fileChanged,      // another file now holds the name of the file that was read
    };

    Kind kind = Kind::failed;
    std::string text;

    static FileSystemError notFound(std::string text) { return {Kind::notFound, std::move(text)}; }
    static FileSystemError nameTaken(std::string text) { return {Kind::nameTaken, std::move(text)}; }
    static FileSystemError permissionDenied(std::string text) {
        return {Kind::permissionDenied, std::move(text)};
    }
    static FileSystemError failed(std::string text) { return {Kind::failed, std::move(text)}; }
    static FileSystemError folderChanged(std::string text) { return {Kind::folderChanged, std::move(text)}; }
    static FileSystemError fileChanged(std::string text) { return {Kind::fileChanged, std::move(text)}; }

    // "notFound", "nameTaken", "permissionDenied", "failed", "folderChanged", "fileChanged": for logs.
    std::string_view kindName() const;

    friend bool operator==(const FileSystemError&, const FileSystemError&) = default;
};

} // namespace orrinel
