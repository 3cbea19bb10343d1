#pragma once

#include "app/shell/AppModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orrinel {

class MainWindowActions;
class TemplateChipField;

// Confirms a picked folder before it is watched: its three templates and whether the files already in it are
// left alone. Edits a copy of the pending folder made when the sheet opens; Add folder writes the copy back
// and adds it, Cancel and Escape drop the pending folder.
class NewFolderSheet : public QDialog {
    Q_OBJECT
public:
    NewFolderSheet(AppModel& model, MainWindowActions& actions, AppModel::PendingFolder pending,
                   QWidget* parent = nullptr);

    static constexpr int width = 460;

    const AppModel::PendingFolder& pending() const { return m_pending; }
    // Closes the sheet without touching the model (the model already let go of the pending folder).
    void dismiss();

    void add();
    void cancel();

protected:
    void reject() override;

private:
    AppModel& m_model;
    MainWindowActions& m_actions;
    AppModel::PendingFolder m_pending;
    bool m_dismissed = false;
};

} // namespace orrinel
