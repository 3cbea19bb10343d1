#pragma once

#include "core/model/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// The files the engine renamed, by identity alone: no names and no content. The journal cannot say this on
// its own, since it keeps 100 to 500 entries or none at all; without it, the event of the engine's own
// rename, arriving after the drain that made it, or a later look at the file (a sweep, the next launch) would
// take the file in as new and rename it a second time. Bounded: past the capacity the oldest identity goes
// first, so the record stays small however long the application runs. A plain value, saved beside the journal
// in its own file so that older readers of the journal see nothing new.
class RenamedFiles {
public:
    static constexpr std::size_t defaultCapacity = 20000;

    RenamedFiles() = default;
    explicit RenamedFiles(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

    // Adds the identity as the newest (again, when it was there already) and drops the oldest past the
    // capacity.
    void insert(const FileIdentity& identity);
    bool contains(const FileIdentity& identity) const { return m_sequence.contains(identity); }
    std::size_t count() const { return m_sequence.size(); }
    std::size_t capacity() const { return m_capacity; }
    // Oldest first.
    std::vector<FileIdentity> identities() const;

    // {"identities": [{"fileID": ..., "volumeID": ...}, ...]}, oldest first. Reading is tolerant: an entry
    // that is no identity is skipped, unknown keys are ignored; none only when the text is no such object.
    static std::optional<RenamedFiles> fromJsonText(std::string_view text,
                                                    std::size_t capacity = defaultCapacity);
    std::optional<std::string> toJsonText() const;

    friend bool operator==(const RenamedFiles&, const RenamedFiles&) = default;

private:
    std::size_t m_capacity = defaultCapacity;
    uint64_t m_next = 0;
    std::map<FileIdentity, uint64_t> m_sequence; // identity -> when it was inserted
    std::map<uint64_t, FileIdentity> m_order;    // insertion order, oldest first
};

} // namespace orrinel
