#pragma once

#include "app/main_window/MainWindowActions.h"

#include <utility>

namespace orrinel {

// The main window's operations as the application model runs them. A template over the model, so that it is
// compiled where the program makes it, against the model's operations (each `op(arguments..., Then)`).
template <class Model = AppModel> class ModelActions final : public MainWindowActions {
public:
    explicit ModelActions(Model& model) : m_model(model) {}

    void chooseFolder() override { m_model.chooseFolder(); }
    void addPendingFolder() override { m_model.addPendingFolder(); }
    void removeFolder(const WatchedFolder& folder) override { m_model.removeFolder(folder.id); }
    void setFolderEnabled(bool enabled, const WatchedFolder& folder) override {
        m_model.setFolderEnabled(enabled, folder);
    }
    void setTemplateOverride(std::optional<std::string> text, AppModel::TemplateSlot slot,
                             const WatchedFolder& folder, Then then) override {
        m_model.setTemplateOverride(std::move(text), slot, folder, std::move(then));
    }
    void renameExistingFiles(const WatchedFolder& folder) override { m_model.renameExistingFiles(folder); }
    void repickFolder(const WatchedFolder& folder) override { m_model.repickFolder(folder); }
    void undo(const JournalEntry& entry) override { m_model.undo(entry); }
    void redo(const JournalEntry& entry) override { m_model.redo(entry); }
    void rename(const JournalEntry& entry, const std::string& name, Then then) override {
        m_model.rename(entry, name, std::move(then));
    }
    void preview(const JournalEntry& entry) override { m_model.preview(entry); }
    void revealInFinder(const JournalEntry& entry) override { m_model.revealInFinder(entry); }
    void clearHistory() override { m_model.clearHistory(); }

private:
    Model& m_model;
};

} // namespace orrinel
