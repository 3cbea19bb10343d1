/*
 * Drives a name field through typing, leaving and renaming, and checks what it asks for and what
 * it shows. A Stage puts the editor beside a second field in an active window, type() replaces its
 * text, and a QSignalSpy records renameRequested. No model answers those requests: the tests play
 * that part by calling renameFinished() or setCurrentName() themselves.
 */
#include "app/views/NameEditor.h"

#include "tests/support/QtTestApplication.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orrinel {
namespace {

const QString current = QStringLiteral("Acme Invoice.pdf");

// The editor beside another field, in a plain window or in a popup as the menu-bar popover holds it.
struct Stage {
    // The window is the Qt parent of both fields and deletes them, so editor and other are plain
    // pointers, valid as long as the Stage.
    explicit Stage(bool popup) : window(new QWidget(nullptr, popup ? Qt::Popup : Qt::Window)) {
        auto* layout = new QHBoxLayout(window.get());
        editor = new NameEditor(current, window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(editor);
        layout->addWidget(other);
        window->resize(400, 40);
        window->show();
        window->activateWindow();
        // A widget has the keyboard focus only in the active window. Without this wait the editor
        // might not have it, and the cases that take the focus away would have nothing to take.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(editor->hasFocus());
    }
    void type(const QString& text) {
        // With everything selected, the first key replaces the old text instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    std::unique_ptr<QWidget> window;
    NameEditor* editor = nullptr;
    QLineEdit* other = nullptr;
};

// How the user leaves (or does not leave) the field, and what is asked for then.
TEST(NameEditor, CommitsFromEveryWayOfLeavingAndRevertsOnEscape) {
    struct Case {
        const char* label;
        bool popup;
        const char* typed;
        std::function<void(Stage&)> leave;
        QStringList requests;
        QString textAfter;
        bool stillOpen = true;
    };
    const auto returnKey = [](Stage& s) { QTest::keyClick(s.editor, Qt::Key_Return); };
    const auto escape = [](Stage& s) { QTest::keyClick(s.editor, Qt::Key_Escape); };
    const auto focusElsewhere = [](Stage& s) { s.other->setFocus(Qt::TabFocusReason); };
    // Activating a second window takes the focus away without giving it to another field of the
    // Stage. That window is gone again when the call returns.
    const auto windowLosesFocus = [](Stage&) {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    };
    // Sends only the event, so the field keeps its focus and the reason is what marks this as a
    // menu opening.
    const auto contextMenu = [](Stage& s) {
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(s.editor, &out);
    };
    const auto closeWindow = [](Stage& s) { s.window->close(); };
    // Either step alone would commit; the single expected request shows that leaving does not
    // repeat the one Return has made.
    const auto returnThenLeave = [](Stage& s) {
        QTest::keyClick(s.editor, Qt::Key_Return);
        s.other->setFocus(Qt::TabFocusReason);
    };
    // Names are trimmed for the request but not in the field: "  Quarterly report  " asks for
    // "Quarterly report" and stays as typed, because nothing here finishes the rename. When
    // trimming leaves a blank or the current name, nothing is asked and the current name comes
    // back.
    const std::vector<Case> cases = {
        {"Return", false, "  Quarterly report  ", returnKey, {"Quarterly report"}, "  Quarterly report  "},
        {"Return on blank", false, "   ", returnKey, {}, current},
        {"Return on the same name with spaces", false, " Acme Invoice.pdf ", returnKey, {}, current},
        {"focus moves on", false, "Budget", focusElsewhere, {"Budget"}, "Budget"},
        {"the window loses focus", false, "Budget", windowLosesFocus, {"Budget"}, "Budget"},
        {"a context menu is not leaving", false, "Budget", contextMenu, {}, "Budget"},
        {"Escape in a window", false, "Budget", escape, {}, current},
        {"Escape in a popup", true, "Budget", escape, {}, current},
        {"the popup closes", true, "Budget", closeWindow, {"Budget"}, "Budget", false},
        {"Return, then the focus leaves", true, "Budget", returnThenLeave, {"Budget"}, "Budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Stage stage(c.popup);
        QSignalSpy requests(stage.editor, &NameEditor::renameRequested);
        stage.type(QString::fromUtf8(c.typed));
        c.leave(stage);
        QApplication::processEvents();
        QStringList asked;
        for (const auto& arguments : requests) {
            asked << arguments.at(0).toString();
        }
        EXPECT_EQ(asked, c.requests);
        EXPECT_EQ(stage.editor->text(), c.textAfter);
        EXPECT_EQ(stage.window->isVisible(), c.stillOpen);
        // Escape also gives up the focus, and since these cases expect no request, the focus loss
        // it causes must not count as a commit.
        if (std::string_view(c.label).starts_with("Escape")) {
            EXPECT_FALSE(stage.editor->hasFocus());
        }
    }
}

TEST(NameEditor, TheSameNameInAnotherUnicodeFormAsksForNothing) {
    Stage stage(false);
    // Used here to give the editor an accented name with é as one code point; the text inserted
    // below spells it as e plus a combining accent.
    stage.editor->renameFinished(QString::fromUtf8("Caf\u00E9.pdf"), {});
    QSignalSpy requests(stage.editor, &NameEditor::renameRequested);
    // Typed through the field's own editing: QTest types ASCII keys only.
    stage.editor->selectAll();
    stage.editor->insert(QString::fromUtf8("Cafe\u0301.pdf"));
    QTest::keyClick(stage.editor, Qt::Key_Return);
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(stage.editor->text(), QString::fromUtf8("Caf\u00E9.pdf"));
    // Without the accent it is a different name, so the comparison evens out the Unicode form but
    // does not ignore accents.
    stage.type(QString::fromUtf8("Cafe.pdf"));
    QTest::keyClick(stage.editor, Qt::Key_Return);
    EXPECT_EQ(requests.count(), 1);
}

TEST(NameEditor, FollowsTheJournalOnlyWhileNotBeingEdited) {
    Stage stage(true);
    stage.type("My typing");
    stage.editor->setCurrentName("Acme Invoice 2.pdf"); // an undo made elsewhere
    EXPECT_EQ(stage.editor->text(), "My typing");
    EXPECT_TRUE(stage.editor->hasFocus());
    // The name set during typing was kept but not shown, so Escape goes back to that one and not
    // to the name the edit started from.
    QTest::keyClick(stage.editor, Qt::Key_Escape);
    EXPECT_EQ(stage.editor->text(), "Acme Invoice 2.pdf");
    stage.editor->setCurrentName("Acme Invoice 3.pdf");
    EXPECT_EQ(stage.editor->text(), "Acme Invoice 3.pdf");
}

TEST(NameEditor, ARenameEndsWithTheJournalsNameOrTheTypedOne) {
    Stage stage(false);
    QSignalSpy requests(stage.editor, &NameEditor::renameRequested);
    stage.type("Budget");
    QTest::keyClick(stage.editor, Qt::Key_Return);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(stage.editor->isRenaming());
    // The name that comes back differs from the typed "Budget", and it becomes both the text and
    // the current name.
    stage.editor->renameFinished(QStringLiteral("Budget 2.pdf"), "Budget");
    EXPECT_FALSE(stage.editor->isRenaming());
    EXPECT_EQ(stage.editor->text(), "Budget 2.pdf");
    EXPECT_EQ(stage.editor->currentName(), "Budget 2.pdf");
    // Committed again, unchanged: nothing more is asked.
    QTest::keyClick(stage.editor, Qt::Key_Return);
    EXPECT_EQ(requests.count(), 1);

    // The entry left the journal meanwhile: the typed text stays.
    stage.type("Other");
    QTest::keyClick(stage.editor, Qt::Key_Return);
    ASSERT_EQ(requests.count(), 2);
    stage.editor->renameFinished(std::nullopt, "Other");
    EXPECT_EQ(stage.editor->text(), "Other");
}

} // namespace
} // namespace orrinel
