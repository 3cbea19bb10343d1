#pragma once

#include "core/foundation/Uuid.h"

#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace orrinel {

class AppModel;

// The borderless field in which a renamed file's name is corrected in place, in the History tab's rows and
// the menu-bar popover's rows alike.
//
// Every way of leaving the field settles the edit through commit(), the one place that decides: Return, the
// focus moving elsewhere (also because the window lost its focus), and the field disappearing, as when the
// popup that holds it closes. A context menu on the field takes the focus for a moment and is not leaving it.
// Escape reverts to the current name and gives up the focus; it is accepted here, so that a popup holding
// the field does not close first (a closing field would commit the text it was meant to drop).
//
// The field asks for the rename through renameRequested and is told the outcome through renameFinished; it
// does not know the model.
class NameEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit NameEditor(const QString& currentName, QWidget* parent = nullptr);

    // The name the file carries as far as the journal knows. A field with the focus keeps what the user
    // typed.
    void setCurrentName(const QString& name);
    const QString& currentName() const { return m_currentName; }

    // The trimmed text, when it is not empty and differs from the current name, goes out as a rename request
    // and stays in the field until the rename has finished; any other text snaps back to the current name.
    void commit();
    // The rename asked for has finished: the field shows the name the journal now holds for the entry, or,
    // when the entry has left the journal, the text that was asked for.
    void renameFinished(const std::optional<QString>& journalName, const QString& asked);
    // True from a rename request until its renameFinished.
    bool isRenaming() const { return m_renaming.has_value(); }
    // The text as the field shows it while it is not being edited: a name too long for the field is cut in
    // the middle, between whole characters, with "…", as the rows' other names are. While it has the focus
    // the field shows its whole text.
    QString shownText() const;

Q_SIGNALS:
    void renameRequested(const QString& trimmed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the field draws its text.
    QRect textArea() const;

    QString m_currentName;
    // The text of the rename in flight: a second commit of the same text (Return, then the focus leaving)
    // asks for nothing more.
    std::optional<QString> m_renaming;
};

// Wires a history row's field: each rename it asks for goes to `rename` (the row's own way of renaming the
// entry), and once that has finished the field is told the name `model`'s journal holds for `entryID`. A
// field gone meanwhile is told nothing.
using RenameCall = std::function<void(const std::string& asked, std::function<void()> finished)>;
void renameThroughJournal(NameEditor& editor, AppModel& model, Uuid entryID, RenameCall rename);

} // namespace orrinel
