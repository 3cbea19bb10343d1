#pragma once

#include "core/foundation/Uuid.h"
#include "core/model/JournalEntry.h"
#include "core/naming/SkipReason.h"

#include <string>
#include <variant>

namespace orrinel {

// The result of processing one queued file.
struct EngineOutcome {
    struct Renamed {
        JournalEntry entry;
        friend bool operator==(const Renamed&, const Renamed&) = default;
    };
    struct LeftAlone {
        std::string name; // the file's name when it was taken from the queue
        SkipReason reason;
        friend bool operator==(const LeftAlone&, const LeftAlone&) = default;
    };
    // The rename was refused for lack of permission; the shell marks the folder.
    struct FolderAccessLost {
        Uuid folderID;
        friend bool operator==(const FolderAccessLost&, const FolderAccessLost&) = default;
    };

    // The rename's record could not be written ahead of it (a full disk, no permission): the file keeps its
    // name and waits in the queue until the history can be written again.
    struct HistoryNotWritable {
        std::string name;
        friend bool operator==(const HistoryNotWritable&, const HistoryNotWritable&) = default;
    };

    std::variant<Renamed, LeftAlone, FolderAccessLost, HistoryNotWritable> value;

    static EngineOutcome renamed(JournalEntry entry) { return {Renamed{std::move(entry)}}; }
    static EngineOutcome leftAlone(std::string name, SkipReason reason) {
        return {LeftAlone{std::move(name), reason}};
    }
    static EngineOutcome folderAccessLost(Uuid folderID) { return {FolderAccessLost{folderID}}; }
    static EngineOutcome historyNotWritable(std::string name) {
        return {HistoryNotWritable{std::move(name)}};
    }

    friend bool operator==(const EngineOutcome&, const EngineOutcome&) = default;
};

} // namespace orrinel
