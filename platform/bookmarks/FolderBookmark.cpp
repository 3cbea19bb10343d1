#include "platform/bookmarks/FolderBookmark.h"

#include "platform/files/FileStatus.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace orrinel::platform {
namespace {

constexpr std::string_view magic = "ORBM";

void appendField(std::vector<uint8_t>& out, const std::string& field) {
    const auto length = static_cast<uint32_t>(field.size());
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(length >> shift));
    }
    out.insert(out.end(), field.begin(), field.end());
}

std::optional<std::string> readField(const std::vector<uint8_t>& bytes, std::size_t& offset) {
    if (bytes.size() - offset < 4) {
        return std::nullopt;
    }
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        length |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    }
    offset += 4;
    if (bytes.size() - offset < length) {
        return std::nullopt;
    }
    std::string field(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
    return field;
}

} // namespace

std::vector<uint8_t> FolderBookmark::encoded() const {
    std::vector<uint8_t> out(magic.begin(), magic.end());
    out.push_back(currentVersion);
    appendField(out, path);
    appendField(out, volumeID);
    appendField(out, fileID);
    return out;
}

std::optional<FolderBookmark> FolderBookmark::decode(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < magic.size() + 1 || !std::equal(magic.begin(), magic.end(), bytes.begin()) ||
        bytes[magic.size()] != currentVersion) {
        return std::nullopt;
    }
    std::size_t offset = magic.size() + 1;
    auto path = readField(bytes, offset);
    auto volumeID = path ? readField(bytes, offset) : std::nullopt;
    auto fileID = volumeID ? readField(bytes, offset) : std::nullopt;
    if (!fileID || offset != bytes.size() || path->empty() || path->front() != '/') {
        return std::nullopt;
    }
    return FolderBookmark{std::move(*path), std::move(*volumeID), std::move(*fileID)};
}

Expected<FolderBookmark, std::string> FolderBookmark::make(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) {
        return unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
    }
    std::string folder = real;
    std::free(real);
    auto status = fileStatus(folder);
    if (!status) {
        return unexpected(fmt::format("{}: {}", path, status.error().message()));
    }
    if (status->type != EntryType::directory) {
        return unexpected(fmt::format("{}: {}", path, std::strerror(ENOTDIR)));
    }
    auto fileID = fileIdentifier(folder);
    if (!fileID) {
        return unexpected(fmt::format("{}: no lasting identity", path));
    }
    std::string volumeID = volumeIdentifier(folder);
    return FolderBookmark{std::move(folder), std::move(volumeID), std::move(*fileID)};
}

Expected<ResolvedFolder, std::string> resolveFolderBookmark(const std::vector<uint8_t>& bytes) {
    auto bookmark = FolderBookmark::decode(bytes);
    if (!bookmark) {
        return unexpected(std::string("not a folder bookmark"));
    }
    auto now = FolderBookmark::make(bookmark->path);
    if (!now) {
        return unexpected(now.error());
    }
    // The bookmarked path was a real one when it was made: a link on it now leads to a folder nobody picked,
    // whose files would be renamed as if they were the watched folder's.
    if (now->path != bookmark->path) {
        return unexpected(
            fmt::format("{}: now leads to {} through a symbolic link", bookmark->path, now->path));
    }
    const bool isSame = now->volumeID == bookmark->volumeID && now->fileID == bookmark->fileID;
    return ResolvedFolder{std::move(now->path), !isSame};
}

} // namespace orrinel::platform
