#include "harness/FakeFileSystem.h"

#include "core/engine/PathForms.h"
#include "core/foundation/Fnv.h"
#include "core/foundation/Text.h"

#include <algorithm>

namespace orrinel {
namespace fs = std::filesystem;

namespace {

// File ids are unique across every instance of the process, as on one real volume: "f1", "f2", ...
class Counter {
public:
    static Counter& shared() {
        static Counter counter;
        return counter;
    }
    int64_t next() {
        std::lock_guard lock(m_mutex);
        return ++m_value;
    }

private:
    std::mutex m_mutex;
    int64_t m_value = 0;
};

constexpr std::string_view volumeID = "v1";

std::string lastComponent(const fs::path& url) {
    return fs::path(paths::standardized(url)).filename().string();
}

// The folder key followed by "/", the beginning every key below it shares.
std::string childPrefix(const std::string& key) {
    return key.ends_with('/') ? key : key + "/";
}

bool isSameOrBelow(const std::string& key, const std::string& folder) {
    return key == folder || key.starts_with(childPrefix(folder));
}

} // namespace

std::string FakeFileSystem::folderKey(const fs::path& folder) {
    return paths::standardized(folder);
}

std::string FakeFileSystem::fileKey(std::string_view name) const {
    return m_names == Names::folded ? text::foldedName(name) : std::string(name);
}

fs::path FakeFileSystem::addFile(std::string_view name, const fs::path& folder, int64_t size, Date modifiedAt,
                                 std::string contents, Flags flags) {
    std::lock_guard lock(m_mutex);
    const int64_t number = Counter::shared().next();

    FileAttributes attributes;
    attributes.name = std::string(name);
    attributes.size = size;
    attributes.modifiedAt = modifiedAt;
    attributes.changedAt = modifiedAt;
    attributes.kind = FileKind::fromFileName(name);
    attributes.identity = FileIdentity{"f" + std::to_string(number), std::string(volumeID)};
    attributes.isDirectory = flags.isDirectory;
    attributes.isPackage = flags.isPackage;
    attributes.isSymbolicLink = flags.isSymbolicLink;
    attributes.isHidden = name.starts_with('.');
    attributes.isUbiquitousPlaceholder = flags.isUbiquitousPlaceholder;
    attributes.isDownloading = flags.isDownloading;

    m_directories[folderKey(folder)][fileKey(name)] = Entry{std::move(attributes), std::move(contents)};
    return folder / fs::path(std::string(name));
}

void FakeFileSystem::addFile(const fs::path& path, FileIdentity identity, std::string contents) {
    std::lock_guard lock(m_mutex);
    const fs::path standardized(paths::standardized(path));
    const std::string name = standardized.filename().string();
    FileAttributes attributes;
    attributes.name = name;
    attributes.size = static_cast<int64_t>(contents.size());
    attributes.kind = FileKind::fromFileName(name);
    attributes.identity = std::move(identity);
    attributes.isHidden = name.starts_with('.');
    m_directories[folderKey(standardized.parent_path())][fileKey(name)] =
        Entry{std::move(attributes), std::move(contents)};
}

void FakeFileSystem::addFolder(const fs::path& path) {
    std::lock_guard lock(m_mutex);
    m_directories[folderKey(path)];
}

void FakeFileSystem::write(const fs::path& path, std::string contents, Date modifiedAt) {
    std::lock_guard lock(m_mutex);
    const fs::path standardized(paths::standardized(path));
    const std::string name = standardized.filename().string();
    Table& table = m_directories[resolved_locked(folderKey(standardized.parent_path()))];
    auto [found, added] = table.try_emplace(fileKey(name));
    Entry& entry = found->second;
    if (added) {
        entry.attributes.identity =
            FileIdentity{"f" + std::to_string(Counter::shared().next()), std::string(volumeID)};
    }
    entry.attributes.name = name;
    entry.attributes.kind = FileKind::fromFileName(name);
    entry.attributes.isHidden = name.starts_with('.');
    entry.attributes.size = static_cast<int64_t>(contents.size());
    entry.attributes.modifiedAt = modifiedAt;
    entry.attributes.changedAt = modifiedAt;
    entry.contents = std::move(contents);
}

void FakeFileSystem::replaceWithNewFile(const fs::path& path) {
    std::lock_guard lock(m_mutex);
    const fs::path standardized(paths::standardized(path));
    const auto table = m_directories.find(resolved_locked(folderKey(standardized.parent_path())));
    if (table == m_directories.end()) {
        return;
    }
    if (auto found = table->second.find(fileKey(standardized.filename().string()));
        found != table->second.end()) {
        found->second.attributes.identity =
            FileIdentity{"f" + std::to_string(Counter::shared().next()), std::string(volumeID)};
    }
}

void FakeFileSystem::remove(const fs::path& path) {
    std::lock_guard lock(m_mutex);
    const fs::path standardized(paths::standardized(path));
    const auto table = m_directories.find(resolved_locked(folderKey(standardized.parent_path())));
    if (table != m_directories.end()) {
        table->second.erase(fileKey(standardized.filename().string()));
    }
}

void FakeFileSystem::replaceFolderWithLink(const fs::path& folder, const fs::path& target) {
    std::lock_guard lock(m_mutex);
    const std::string key = folderKey(folder);
    // The folder and everything in it went elsewhere, out of this table.
    std::erase_if(m_directories, [&](const auto& item) { return isSameOrBelow(item.first, key); });
    m_directories[folderKey(target)];
    m_links.insert_or_assign(key, folderKey(target));
}

void FakeFileSystem::failListing(const fs::path& folder, FileSystemError error) {
    std::lock_guard lock(m_mutex);
    m_listingFailures.insert_or_assign(folderKey(folder), std::move(error));
}

void FakeFileSystem::failAttributes(const fs::path& path, FileSystemError error) {
    std::lock_guard lock(m_mutex);
    m_attributeFailures.insert_or_assign(paths::standardized(path), std::move(error));
}

int FakeFileSystem::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::optional<fs::path> FakeFileSystem::moveFile(std::string_view name, const fs::path& from,
                                                 const fs::path& to) {
    std::lock_guard lock(m_mutex);
    const auto source = m_directories.find(folderKey(from));
    if (source == m_directories.end()) {
        return std::nullopt;
    }
    const auto found = source->second.find(fileKey(name));
    if (found == source->second.end()) {
        return std::nullopt;
    }
    Entry entry = std::move(found->second);
    source->second.erase(found);
    entry.attributes.name = std::string(name);
    m_directories[folderKey(to)][fileKey(name)] = std::move(entry);
    return to / fs::path(std::string(name));
}

void FakeFileSystem::removeFile(std::string_view name, const fs::path& folder) {
    std::lock_guard lock(m_mutex);
    const auto table = m_directories.find(folderKey(folder));
    if (table != m_directories.end()) {
        table->second.erase(fileKey(name));
    }
}

std::map<std::string, std::string> FakeFileSystem::contentsByPath() const {
    std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> result;
    for (const auto& [key, table] : m_directories) {
        for (const auto& [file, entry] : table) {
            result[key + "/" + entry.attributes.name] = entry.contents;
        }
    }
    return result;
}

void FakeFileSystem::setFailNextRename(std::optional<FileSystemError> error) {
    std::lock_guard lock(m_mutex);
    m_failNextRename = std::move(error);
}

std::optional<FileSystemError> FakeFileSystem::failNextRename() const {
    std::lock_guard lock(m_mutex);
    return m_failNextRename;
}

void FakeFileSystem::setUnreadableDirectories(std::set<std::string> folderKeys) {
    std::lock_guard lock(m_mutex);
    m_unreadableDirectories = std::move(folderKeys);
}

std::set<std::string> FakeFileSystem::unreadableDirectories() const {
    std::lock_guard lock(m_mutex);
    return m_unreadableDirectories;
}

std::string FakeFileSystem::resolved_locked(const std::string& key) const {
    std::string path = key;
    // A bounded number of hops, as the kernel gives up on a loop of links.
    for (int hop = 0; hop < 40; ++hop) {
        const std::pair<const std::string, std::string>* best = nullptr;
        for (const auto& link : m_links) {
            if (isSameOrBelow(path, link.first) && (!best || link.first.size() > best->first.size())) {
                best = &link;
            }
        }
        if (!best) {
            return path;
        }
        path = best->second + path.substr(best->first.size());
    }
    return path;
}

const FakeFileSystem::Entry* FakeFileSystem::entry_locked(const fs::path& url) const {
    const fs::path standardized(paths::standardized(url));
    const auto table = m_directories.find(resolved_locked(folderKey(standardized.parent_path())));
    if (table == m_directories.end()) {
        return nullptr;
    }
    const auto found = table->second.find(fileKey(standardized.filename().string()));
    return found == table->second.end() ? nullptr : &found->second;
}

bool FakeFileSystem::isFolder_locked(const std::string& key) const {
    if (m_directories.contains(key)) {
        return true;
    }
    const std::string prefix = childPrefix(key);
    return std::any_of(m_directories.begin(), m_directories.end(),
                       [&](const auto& item) { return item.first.starts_with(prefix); });
}

FileAttributes FakeFileSystem::folderAttributes(const std::string& key) {
    FileAttributes attributes;
    attributes.name = fs::path(key).filename().string();
    attributes.size = 0;
    attributes.modifiedAt = Date::fromUnix(0);
    attributes.kind = FileKind::other;
    attributes.identity = FileIdentity{"dir:" + key, std::string(volumeID)};
    attributes.isDirectory = true;
    attributes.isHidden = attributes.name.starts_with('.');
    return attributes;
}

Expected<FileAttributes, FileSystemError> FakeFileSystem::attributes(const fs::path& url) const {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    if (auto failure = m_attributeFailures.find(paths::standardized(url));
        failure != m_attributeFailures.end()) {
        return unexpected(failure->second);
    }
    if (const auto link = m_links.find(folderKey(url)); link != m_links.end()) {
        FileAttributes attributes = folderAttributes(link->first);
        attributes.isDirectory = false;
        attributes.isSymbolicLink = true;
        attributes.identity.fileID = "link:" + link->first;
        return attributes;
    }
    if (const Entry* entry = entry_locked(url)) {
        return entry->attributes;
    }
    const std::string key = folderKey(url);
    if (isFolder_locked(resolved_locked(key))) {
        return folderAttributes(resolved_locked(key));
    }
    return unexpected(FileSystemError::notFound(lastComponent(url)));
}

Expected<fs::path, FileSystemError> FakeFileSystem::rename(const fs::path& url, std::string_view newName) {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    return rename_locked(url, newName);
}

Expected<fs::path, FileSystemError> FakeFileSystem::rename_locked(const fs::path& url,
                                                                  std::string_view newName) {
    if (m_failNextRename) {
        FileSystemError error = std::move(*m_failNextRename);
        m_failNextRename.reset();
        return unexpected(std::move(error));
    }
    // "." and ".." are no names of a file either: stored, they would turn the entry's path into its folder's.
    if (newName.empty() || newName.find('/') != std::string_view::npos || newName == "." || newName == "..") {
        return unexpected(
            FileSystemError::failed("a filename may not contain a separator: " + std::string(newName)));
    }
    const fs::path standardized(paths::standardized(url));
    const auto table = m_directories.find(resolved_locked(folderKey(standardized.parent_path())));
    const std::string oldKey = fileKey(standardized.filename().string());
    if (table == m_directories.end() || !table->second.contains(oldKey)) {
        return unexpected(FileSystemError::notFound(standardized.filename().string()));
    }
    const std::string newKey = fileKey(newName);
    if (newKey != oldKey && table->second.contains(newKey)) {
        return unexpected(FileSystemError::nameTaken(std::string(newName)));
    }
    auto node = table->second.extract(oldKey);
    node.key() = newKey;
    node.mapped().attributes.name = std::string(newName);
    node.mapped().attributes.kind = FileKind::fromFileName(newName);
    table->second.insert(std::move(node));
    return standardized.parent_path() / fs::path(std::string(newName));
}

Expected<fs::path, FileSystemError> FakeFileSystem::inside_locked(const FolderAnchor& folder,
                                                                  const fs::path& relative,
                                                                  const FileVersion& expected) const {
    const std::string root = folderKey(folder.url);
    if (m_links.contains(root) || !isFolder_locked(root) ||
        folderAttributes(root).identity != folder.identity) {
        return unexpected(FileSystemError::folderChanged(root));
    }
    const fs::path inside(paths::standardized(relative));
    std::string key = root;
    for (const auto& part : inside.parent_path()) {
        key = childPrefix(key) + part.string();
        if (m_links.contains(key) || !isFolder_locked(key)) {
            return unexpected(FileSystemError::notFound(inside.filename().string()));
        }
    }
    const fs::path url = fs::path(root) / inside;
    const Entry* entry = entry_locked(url);
    if (!entry) {
        return unexpected(FileSystemError::notFound(inside.filename().string()));
    }
    if (entry->attributes.version() != expected) {
        return unexpected(FileSystemError::fileChanged(inside.filename().string()));
    }
    return url;
}

Expected<fs::path, FileSystemError> FakeFileSystem::renameInside(const FolderAnchor& folder,
                                                                 const fs::path& relative,
                                                                 std::string_view newName,
                                                                 const FileVersion& expected) {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    if (m_failNextRename) {
        FileSystemError error = std::move(*m_failNextRename);
        m_failNextRename.reset();
        return unexpected(std::move(error));
    }
    auto url = inside_locked(folder, relative, expected);
    if (!url) {
        return unexpected(std::move(url.error()));
    }
    return rename_locked(*url, newName);
}

Expected<OpenedFile, FileSystemError> FakeFileSystem::openInside(const FolderAnchor& folder,
                                                                 const fs::path& relative,
                                                                 const FileVersion& expected) const {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    return inside_locked(folder, relative, expected).transform([this](fs::path url) {
        const Entry* entry = entry_locked(url); // found where inside_locked found it
        auto opened = std::make_shared<const Opened>(Opened{entry->attributes.identity, entry->contents});
        return OpenedFile(std::move(url), -1, std::move(opened));
    });
}

std::string FakeFileSystem::resolvedPath(const fs::path& url) const {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    return resolved_locked(paths::standardized(url));
}

bool FakeFileSystem::exists(const fs::path& url) const {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    if (m_links.contains(folderKey(url))) {
        return true;
    }
    return entry_locked(url) != nullptr || m_directories.contains(resolved_locked(folderKey(url)));
}

Expected<std::vector<std::string>, FileSystemError>
FakeFileSystem::contentsOfDirectory(const fs::path& folder) const {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    const std::string key = resolved_locked(folderKey(folder));
    if (auto failure = m_listingFailures.find(key); failure != m_listingFailures.end()) {
        return unexpected(failure->second);
    }
    if (m_unreadableDirectories.contains(key)) {
        return unexpected(FileSystemError::permissionDenied(key));
    }
    std::vector<std::string> names;
    if (const auto table = m_directories.find(key); table != m_directories.end()) {
        for (const auto& [file, entry] : table->second) {
            names.push_back(entry.attributes.name);
        }
    }
    const std::string prefix = childPrefix(key);
    std::set<std::string> subfolders;
    for (const auto& [other, table] : m_directories) {
        if (!other.starts_with(prefix)) {
            continue;
        }
        const std::string_view rest = std::string_view(other).substr(prefix.size());
        std::size_t start = 0;
        while (start < rest.size() && rest[start] == '/') {
            ++start;
        }
        if (start == rest.size()) {
            continue;
        }
        const std::size_t end = rest.find('/', start);
        subfolders.insert(std::string(rest.substr(start, end == std::string_view::npos ? end : end - start)));
    }
    names.insert(names.end(), subfolders.begin(), subfolders.end());
    return names;
}

std::optional<fs::path> FakeFileSystem::locate(const FileIdentity& identity, const fs::path& folder) const {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    const std::string root = folderKey(folder);
    for (const auto& [key, table] : m_directories) {
        if (!isSameOrBelow(key, root) || m_unreadableDirectories.contains(key) ||
            m_listingFailures.contains(key)) {
            continue;
        }
        for (const auto& [file, entry] : table) {
            if (entry.attributes.identity == identity) {
                return fs::path(key) / fs::path(entry.attributes.name);
            }
        }
    }
    return std::nullopt;
}

Expected<std::string, FileSystemError> FakeFileSystem::digest(const OpenedFile& file) const {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    // Only this file system's openInside gives a file a keeper without a descriptor.
    if (file.keeper() && !file.descriptor()) {
        const auto opened = std::static_pointer_cast<const Opened>(file.keeper());
        for (const auto& [folder, table] : m_directories) {
            for (const auto& [key, entry] : table) {
                if (entry.attributes.identity == opened->identity) {
                    return fnv1aHex(entry.contents);
                }
            }
        }
        return fnv1aHex(opened->contents);
    }
    const Entry* entry = entry_locked(file.url());
    if (!entry) {
        return unexpected(FileSystemError::failed("no such file: " + file.url().string()));
    }
    return fnv1aHex(entry->contents);
}

} // namespace orrinel
