#include "core/engine/Eligibility.h"

#include "core/engine/PathForms.h"
#include "core/foundation/Text.h"
#include "core/model/FileSystem.h"
#include "core/naming/FileKind.h"

namespace orrinel::Eligibility {

const std::set<std::string, std::less<>>& partialDownloadExtensions() {
    static const std::set<std::string, std::less<>> extensions{
        "crdownload", "download", "part", "partial", "tmp", "temp", "opdownload", "!ut"};
    return extensions;
}

bool isTemporaryName(std::string_view name) {
    const std::string lower = text::lowercased(name);
    // "~" already covers "~$".
    if (lower.starts_with("~") || lower.starts_with(".~")) {
        return true;
    }
    return partialDownloadExtensions().contains(fileExtension(lower));
}

namespace {

template <class Names>
std::optional<SkipReason> skipReasonIn(const FileAttributes& attributes, const NameTemplate& nameTemplate,
                                       const Names& recentNames) {
    // The order carries meaning: a hidden lock file is still being written, an empty unsupported file is
    // unsupported, a cloud placeholder of any kind has no content here.
    if (attributes.isDirectory || attributes.isPackage || attributes.isSymbolicLink) {
        return SkipReason::unsupportedType;
    }
    // A name that is not UTF-8 could never be written to the journal, so such a file is never renamed.
    if (!text::isValidUtf8(attributes.name)) {
        return SkipReason::unsupportedType;
    }
    if (isTemporaryName(attributes.name) || attributes.isDownloading) {
        return SkipReason::stillWriting;
    }
    if (attributes.isHidden || attributes.name.starts_with(".")) {
        return SkipReason::unsupportedType;
    }
    if (attributes.isUbiquitousPlaceholder) {
        return SkipReason::fileVanished;
    }
    if (attributes.kind == FileKind::other) {
        return SkipReason::unsupportedType;
    }
    if (attributes.size > sizeLimit) {
        return SkipReason::unsupportedType;
    }
    if (attributes.size == 0) {
        return SkipReason::stillWriting;
    }
    const text::FoldedNameMatcher name(attributes.name);
    for (std::string_view recent : recentNames) {
        if (name.matches(recent)) {
            return SkipReason::alreadyNamed;
        }
    }
    if (nameTemplate.matches(fileStem(attributes.name))) {
        return SkipReason::alreadyNamed;
    }
    return std::nullopt;
}

} // namespace

std::optional<SkipReason> skipReason(const FileAttributes& attributes, const NameTemplate& nameTemplate,
                                     const std::set<std::string>& recentNames) {
    return skipReasonIn(attributes, nameTemplate, recentNames);
}

std::optional<SkipReason> skipReason(const FileAttributes& attributes, const NameTemplate& nameTemplate,
                                     std::span<const std::string_view> recentNames) {
    return skipReasonIn(attributes, nameTemplate, recentNames);
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder,
              const FileSystem& fileSystem) {
    return paths::resolvedPathIsInside(fileSystem.resolvedPath(file), fileSystem.resolvedPath(folder));
}

bool isDirectlyInside(const std::filesystem::path& file, const std::filesystem::path& folder,
                      const FileSystem& fileSystem) {
    return paths::resolvedPathIsDirectlyInside(fileSystem.resolvedPath(file),
                                               fileSystem.resolvedPath(folder));
}

} // namespace orrinel::Eligibility
