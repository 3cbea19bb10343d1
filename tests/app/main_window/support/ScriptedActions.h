#pragma once

#include "app/main_window/MainWindowActions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orrinel::testing {

// The main window's operations as a test drives them: every call is written down, and each does to the
// model's state what the application's operation would, in the simplest form that lets the window's flow be
// seen (a picked folder becomes pending, a stored override is published, an undo flips the entry).
class ScriptedActions final : public MainWindowActions {
public:
    explicit ScriptedActions(AppModel& model) : m_model(model) {}

    void chooseFolder() override;
    void addPendingFolder() override;
    void removeFolder(const WatchedFolder& folder) override;
    void setFolderEnabled(bool enabled, const WatchedFolder& folder) override;
    void setTemplateOverride(std::optional<std::string> text, AppModel::TemplateSlot slot,
                             const WatchedFolder& folder, Then then) override;
    void renameExistingFiles(const WatchedFolder& folder) override;
    void repickFolder(const WatchedFolder& folder) override;
    void undo(const JournalEntry& entry) override;
    void redo(const JournalEntry& entry) override;
    void rename(const JournalEntry& entry, const std::string& name, Then then) override;
    void preview(const JournalEntry& entry) override;
    void revealInFinder(const JournalEntry& entry) override;
    void clearHistory() override;

    // What the folder picker gives next; none: the user cancels.
    std::optional<std::filesystem::path> picked;
    // Every call, as "name" or "name:detail", in order.
    std::vector<std::string> calls;
    // The pending folder as addPendingFolder found it.
    std::optional<AppModel::PendingFolder> added;
    // Overrides as they were asked to be stored.
    std::vector<std::optional<std::string>> storedOverrides;
    // Typed names as they reached rename.
    std::vector<std::string> renamed;

    int count(const std::string& call) const;

private:
    void changeEntry(const Uuid& id, const std::function<void(JournalEntry&)>& change);

    AppModel& m_model;
};

} // namespace orrinel::testing
