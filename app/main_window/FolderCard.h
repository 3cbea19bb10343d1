#pragma once

#include "app/shell/AppModel.h"
#include "app/views/RoundedPanel.h"
#include "core/model/WatchedFolder.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace orrinel {

class ElidedLabel;
class MainWindowActions;
class SymbolView;
class TemplateChipField;

// One of a folder card's three template rows: a chip editor over a draft of the folder's override for one
// slot. An edit is stored as it is made, but only when it reads as a template (an emptied editor removes the
// override); the question whether renamed files should follow is asked once, when the edit is finished.
class FolderTemplate : public QWidget {
    Q_OBJECT
public:
    FolderTemplate(AppModel& model, MainWindowActions& actions, const WatchedFolder& folder, int index,
                   AppModel::TemplateSlot slot, QWidget* parent = nullptr);
    // Leaving the row finishes its edit.
    ~FolderTemplate() override;

    // The folder as the list now holds it and its position; the draft stays as typed.
    void update(const WatchedFolder& folder, int index);
    // The edit is over: asks the question when something was stored since it was last asked and the folder
    // has renames in the history.
    void finishEdit();

    static std::string slotWord(AppModel::TemplateSlot slot);
    static std::optional<std::string> overrideOf(const WatchedFolder& folder, AppModel::TemplateSlot slot);
    static const std::string& inheritedOf(const Settings& settings, AppModel::TemplateSlot slot);
    // What an edited draft stores: none (no override) for an empty text, the trimmed text when it parses as a
    // template, and nothing at all (outer none) when it does not.
    static std::optional<std::optional<std::string>> overrideToStore(std::string_view draft);

    TemplateChipField* field() const { return m_field; }
    // The apply-to-renamed-files question while it is up.
    QMessageBox* question() const { return m_question; }

private:
    void applySettings();
    void draftChanged(const std::string& text);
    void watchDragEnd();
    bool folderHasEntries() const;

    AppModel& m_model;
    MainWindowActions& m_actions;
    WatchedFolder m_folder;
    AppModel::TemplateSlot m_slot;
    TemplateChipField* m_field;
    // The override as last stored by this row; a draft equal to it stores nothing.
    std::optional<std::string> m_stored;
    bool m_changedSinceAsked = false;
    QPointer<QMessageBox> m_question;
};

// One watched folder in the Folders tab: name, path, work status, pause or resume, remove, and, expanded, the
// folder's three templates. Kept by folder id, so its expanded state and drafts survive changes of the list.
class FolderCard : public RoundedPanel {
    Q_OBJECT
public:
    FolderCard(AppModel& model, MainWindowActions& actions, const WatchedFolder& folder, int index,
               QWidget* parent = nullptr);

    void update(const WatchedFolder& folder, int index);
    // Redraws what depends on the model's settings, work counts and readiness.
    void refresh();

    const WatchedFolder& folder() const { return m_folder; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    FolderTemplate* templateRow(AppModel::TemplateSlot slot) const;

private:
    void applyIndex();
    void applyTexts();
    void applyStatus();

    AppModel& m_model;
    MainWindowActions& m_actions;
    WatchedFolder m_folder;
    int m_index;
    bool m_expanded = false;

    QToolButton* m_expand;
    QLabel* m_name;
    ElidedLabel* m_path;
    QProgressBar* m_working;
    SymbolView* m_waiting;
    QLabel* m_paused;
    QPushButton* m_pause;
    QPushButton* m_remove;
    QWidget* m_templates = nullptr; // only while expanded
    QLabel* m_hint = nullptr;
    std::array<FolderTemplate*, 3> m_rows{};
};

} // namespace orrinel
