#pragma once

#include "core/model/FileIdentity.h"

#include <compare>
#include <cstddef>
#include <cstdint>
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
//
// Each identity is kept as a fixed-width 128-bit digest: the record is copied out of the engine and written
// whole after every rename, and flat digests make that a copy of a few hundred kilobytes at the capacity
// instead of tens of thousands of strings. Two files whose digests meet (at the capacity, about one chance in
// 10^30) would leave the second one as it is: never a second rename.
class RenamedFiles {
public:
    static constexpr std::size_t defaultCapacity = 20000;

    struct Key {
        uint64_t high = 0;
        uint64_t low = 0;
        friend bool operator==(const Key&, const Key&) = default;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // FNV-1a with 128 bits over both texts, each preceded by its length.
    static Key keyOf(const FileIdentity& identity);

    RenamedFiles() = default;
    explicit RenamedFiles(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

    // Adds the identity as the newest (again, when it was there already) and drops the oldest past the
    // capacity.
    void insert(const FileIdentity& identity);
    // The same for each identity in turn, in one step: a start that brings back many renames at once would
    // otherwise move the whole record for each of them.
    void insert(const std::vector<FileIdentity>& identities);
    bool contains(const FileIdentity& identity) const;
    std::size_t count() const { return m_order.size(); }
    std::size_t capacity() const { return m_capacity; }
    // Oldest first.
    const std::vector<Key>& keys() const { return m_order; }

    // Written as {"keys":"<32 hexadecimal digits per identity, oldest first>"}. Also reads the earlier form,
    // {"identities": [{"fileID": ..., "volumeID": ...}, ...]}, where an entry that is no identity is skipped.
    // Unknown keys are ignored; none only when the text is neither form.
    static std::optional<RenamedFiles> fromJsonText(std::string_view text,
                                                    std::size_t capacity = defaultCapacity);
    std::optional<std::string> toJsonText() const;

    // The sorted copy follows from the order, so it is not compared: a save asks this after every rename.
    friend bool operator==(const RenamedFiles& a, const RenamedFiles& b) {
        return a.m_capacity == b.m_capacity && a.m_order == b.m_order;
    }

private:
    void insert(const Key& key);

    std::size_t m_capacity = defaultCapacity;
    std::vector<Key> m_order;  // oldest first
    std::vector<Key> m_sorted; // the same keys, sorted, to look them up
};

} // namespace orrinel
