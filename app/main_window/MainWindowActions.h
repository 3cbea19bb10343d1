#pragma once

#include "app/shell/AppModel.h"
#include "core/model/JournalEntry.h"
#include "core/model/WatchedFolder.h"

#include <functional>
#include <optional>
#include <string>

namespace orrinel {

// The operations of the application model that the main window's controls start. Each returns at once; what
// it does reaches the window only through the model's observed state. `then` (which may be empty) runs on
// the GUI thread once the operation is over.
class MainWindowActions {
public:
    using Then = std::function<void()>;

    virtual ~MainWindowActions() = default;

    // Folders.
    virtual void chooseFolder() = 0;
    virtual void addPendingFolder() = 0;
    virtual void removeFolder(const WatchedFolder& folder) = 0;
    virtual void setFolderEnabled(bool enabled, const WatchedFolder& folder) = 0;
    virtual void setTemplateOverride(std::optional<std::string> text, AppModel::TemplateSlot slot,
                                     const WatchedFolder& folder, Then then) = 0;
    virtual void renameExistingFiles(const WatchedFolder& folder) = 0;
    virtual void repickFolder(const WatchedFolder& folder) = 0;

    // History.
    virtual void undo(const JournalEntry& entry) = 0;
    virtual void redo(const JournalEntry& entry) = 0;
    virtual void rename(const JournalEntry& entry, const std::string& name, Then then) = 0;
    virtual void preview(const JournalEntry& entry) = 0;
    virtual void revealInFinder(const JournalEntry& entry) = 0;
    virtual void clearHistory() = 0;
};

} // namespace orrinel
