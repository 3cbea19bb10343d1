/*
 * Stands in for the main window's operations in tests, so that a test can see both which operation
 * was asked for and what it did to the model. An operation first appends to calls; where it
 * changes folders or history, it then takes a copy from the model, edits that and hands it back
 * through a setter. Rows are matched by id, and an id that matches nothing still publishes the
 * unchanged copy.
 */
#include "tests/app/main_window/support/ScriptedActions.h"

#include <algorithm>

namespace orrinel::testing {

// Matches whole strings: after removeFolder on a folder named Scans, "removeFolder:Scans" counts 1
// and "removeFolder" counts 0.
int ScriptedActions::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void ScriptedActions::chooseFolder() {
    calls.push_back("chooseFolder");
    // The call is already noted, so a cancelled pick still counts; the pending folder stays as it
    // was.
    if (!picked) {
        return;
    }
    const Settings& settings = m_model.settings();
    // Each pick gets a fresh id, even for the same path, and takes the templates as the settings
    // hold them now.
    m_model.setPendingFolder(AppModel::PendingFolder{Uuid::random(), *picked, settings.templateText,
                                                     settings.receiptTemplate, settings.photoTemplate,
                                                     false});
}

void ScriptedActions::addPendingFolder() {
    calls.push_back("addPendingFolder");
    // Kept before the next line clears it; with nothing pending, added becomes empty too.
    added = m_model.pendingFolder();
    m_model.setPendingFolder(std::nullopt);
}

void ScriptedActions::removeFolder(const WatchedFolder& folder) {
    calls.push_back("removeFolder:" + folder.name);
    std::vector<WatchedFolder> folders = m_model.folders();
    std::erase_if(folders, [&](const WatchedFolder& each) { return each.id == folder.id; });
    m_model.setFolders(std::move(folders));
}

void ScriptedActions::setFolderEnabled(bool enabled, const WatchedFolder& folder) {
    calls.push_back(std::string("setFolderEnabled:") + (enabled ? "true" : "false"));
    std::vector<WatchedFolder> folders = m_model.folders();
    for (WatchedFolder& each : folders) {
        if (each.id == folder.id) {
            each.isEnabled = enabled;
        }
    }
    m_model.setFolders(std::move(folders));
}

void ScriptedActions::setTemplateOverride(std::optional<std::string> text, AppModel::TemplateSlot slot,
                                          const WatchedFolder& folder, Then then) {
    calls.push_back("setTemplateOverride");
    storedOverrides.push_back(text);
    std::vector<WatchedFolder> folders = m_model.folders();
    for (WatchedFolder& each : folders) {
        // The conditional picks the field to assign: a slot that is neither document nor receipt
        // goes to the photo override. An absent text clears the override.
        if (each.id == folder.id) {
            (slot == AppModel::TemplateSlot::document  ? each.templateOverride
             : slot == AppModel::TemplateSlot::receipt ? each.receiptTemplateOverride
                                                       : each.photoTemplateOverride) = text;
        }
    }
    m_model.setFolders(std::move(folders));
    // Runs after the model has the new folders, so the callback finds the override in place.
    if (then) {
        then();
    }
}

void ScriptedActions::renameExistingFiles(const WatchedFolder& folder) {
    calls.push_back("renameExistingFiles:" + folder.name);
}

void ScriptedActions::repickFolder(const WatchedFolder& folder) {
    calls.push_back("repickFolder:" + folder.name);
}

void ScriptedActions::changeEntry(const Uuid& id, const std::function<void(JournalEntry&)>& change) {
    RenameJournal journal = m_model.journal();
    for (JournalEntry& entry : journal.entries) {
        if (entry.id == id) {
            change(entry);
        }
    }
    m_model.setJournal(std::move(journal));
}

void ScriptedActions::undo(const JournalEntry& entry) {
    calls.push_back("undo");
    changeEntry(entry.id, [](JournalEntry& each) { each.undoState = UndoState::undone; });
}

void ScriptedActions::redo(const JournalEntry& entry) {
    calls.push_back("redo");
    changeEntry(entry.id, [](JournalEntry& each) { each.undoState = UndoState::undoable; });
}

void ScriptedActions::rename(const JournalEntry& entry, const std::string& name, Then then) {
    calls.push_back("rename");
    renamed.push_back(name);
    // Capturing name by reference holds because changeEntry runs the lambda before it returns.
    changeEntry(entry.id, [&](JournalEntry& each) { each.editedAs = name; });
    if (then) {
        then();
    }
}

void ScriptedActions::preview(const JournalEntry&) {
    calls.push_back("preview");
}
void ScriptedActions::revealInFinder(const JournalEntry&) {
    calls.push_back("revealInFinder");
}

void ScriptedActions::clearHistory() {
    calls.push_back("clearHistory");
    RenameJournal journal = m_model.journal();
    journal.clear();
    m_model.setJournal(std::move(journal));
}

} // namespace orrinel::testing
