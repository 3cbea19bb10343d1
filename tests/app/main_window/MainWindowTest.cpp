#include "app/main_window/MainWindow.h"

#include "app/main_window/ElidedLabel.h"
#include "app/main_window/FolderCard.h"
#include "app/main_window/FoldersTab.h"
#include "app/main_window/HistoryRow.h"
#include "app/main_window/HistoryTab.h"
#include "app/main_window/NewFolderSheet.h"
#include "app/views/BannerBox.h"
#include "app/views/NoticeLine.h"
#include "app/views/TemplateChipField.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"
#include "tests/app/main_window/support/ScriptedActions.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/QtTestApplication.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace orrinel {
namespace {

using testing::ScriptedActions;
using ViewStyle::qt;

// The whole application over the harness, started, with its main window shown.
struct Opened {
    std::unique_ptr<AppModel> model;
    ScriptedActions* actions = nullptr;
    std::unique_ptr<MainWindow> window;

    template <class T = QWidget> T* find(const QString& name) const { return window->findChild<T*>(name); }
    // A control shown now (not merely present in a hidden part).
    template <class T = QWidget> T* shown(const QString& name) const {
        T* widget = find<T>(name);
        return widget && widget->isVisibleTo(window.get()) ? widget : nullptr;
    }
};

Opened open(AppModel::Environment environment) {
    Opened opened;
    // Files that are still being written: nothing is renamed behind the test's back.
    environment.emplace("ORRINEL_SCENARIO", "still-writing");
    opened.model = AppModel::makeUITest(environment);
    bool started = false;
    opened.model->start([&] { started = true; });
    EXPECT_TRUE(testing::processEventsUntil([&] { return started; }));
    auto actions = std::make_unique<ScriptedActions>(*opened.model);
    opened.actions = actions.get();
    opened.window = std::make_unique<MainWindow>(*opened.model, std::move(actions));
    opened.window->resize(780, 560);
    opened.window->show();
    QApplication::setActiveWindow(opened.window.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened.window.get()));
    return opened;
}

JournalEntry entryIn(const Uuid& folder, const std::string& from, const std::string& to,
                     double at = 800000000) {
    JournalEntry entry;
    entry.id = Uuid::random();
    entry.folderID = folder;
    entry.originalName = from;
    entry.newName = to;
    entry.at = Date{at};
    entry.identity = FileIdentity{"file-" + entry.id.string(), "volume"};
    entry.kind = FileKind::pdf;
    entry.basis = NamingBasis::model;
    entry.confidence = 0.9;
    return entry;
}

WatchedFolder folderNamed(const std::string& name) {
    WatchedFolder folder;
    folder.id = Uuid::random();
    folder.name = name;
    folder.displayPath = "/home/user/" + name;
    folder.isEnabled = true;
    return folder;
}

const std::vector<std::string> languages{"en", "fr", "de"};

TEST(MainWindow, TabsAreLabelledInTheSettingsLanguageAndOnlyExactCodesTranslate) {
    for (const std::string language : {"en", "fr", "de", "FR", "de-CH", ""}) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}});
        const std::string spoken = language == "fr" || language == "de" ? language : "en";
        EXPECT_EQ(opened.window->tabs()->tabText(0), qt(Strings::foldersTab(spoken)));
        EXPECT_EQ(opened.window->tabs()->tabText(1), qt(Strings::historyTab(spoken)));
        EXPECT_EQ(opened.window->selection(), MainWindow::Tab::folders);
    }
    Opened french = open({{"ORRINEL_LANGUAGE", "fr"}});
    EXPECT_EQ(french.window->tabs()->tabText(0), "Dossiers");
    EXPECT_EQ(french.window->tabs()->tabText(1), "Historique");
}

TEST(FoldersTab, ShowsBannersThenTheNoticeThenTheCardsThenTheAddButton) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}, {"ORRINEL_FOLDER_ACCESS", "lost"}});
        AppModel& model = *opened.model;
        std::vector<WatchedFolder> folders = model.folders();
        ASSERT_EQ(folders.size(), 1u);
        folders.push_back(folderNamed("Invoices"));
        folders.push_back(folderNamed("Scans"));
        model.setFolders(folders);
        model.setFoldersWithoutAccess({folders[2].id, folders[0].id});
        model.setReadiness(QueueReadiness::paused());
        model.setWorkByFolder({{folders[0].id, 2}});
        model.setNotice("Something about folders");
        model.setNoticeScope(AppModel::NoticeScope::folders);

        const std::vector<QWidget*> stack = opened.window->foldersTab()->shownStack();
        // Readiness banner, two access banners in the list's order, the notice, three cards, the add button.
        ASSERT_EQ(stack.size(), 8u);
        EXPECT_TRUE(dynamic_cast<BannerView*>(stack[0]));
        const auto* firstAccess = stack[1]->findChild<QLabel*>();
        ASSERT_TRUE(firstAccess);
        EXPECT_TRUE(stack[1]->findChildren<QLabel*>().size() > 0);
        const auto* notice = dynamic_cast<NoticeLine*>(stack[3]);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), "Something about folders");
        for (int i = 0; i < 3; ++i) {
            const auto* card = dynamic_cast<FolderCard*>(stack[4 + i]);
            ASSERT_TRUE(card);
            EXPECT_EQ(card->folder().id, folders[i].id);
            EXPECT_TRUE(opened.find(qt("folder-name-" + std::to_string(i))));
        }
        EXPECT_EQ(stack[7]->objectName(), "add-folder");
        // The banners of the two folders name them, in the folders' order.
        const auto texts = [](QWidget* widget) {
            QString all;
            for (const QLabel* label : widget->findChildren<QLabel*>()) {
                all += label->text() + "\n";
            }
            return all;
        };
        EXPECT_TRUE(texts(stack[1]).contains(qt(folders[0].name)));
        EXPECT_TRUE(texts(stack[2]).contains(qt(folders[2].name)));
        // The queued folder waits, with the reason of the readiness.
        const QWidget* waiting = opened.shown("folder-waiting-0");
        ASSERT_TRUE(waiting);
        EXPECT_EQ(waiting->toolTip(), qt(Strings::pausedNotice(language)));
        EXPECT_FALSE(opened.shown("folder-working-0"));
        EXPECT_FALSE(opened.shown("folder-waiting-1"));

        // A notice of the History tab, running readiness and an available model leave only cards and button.
        model.setNoticeScope(AppModel::NoticeScope::history);
        model.setReadiness(QueueReadiness::run());
        model.setFoldersWithoutAccess({});
        EXPECT_EQ(opened.window->foldersTab()->shownStack().size(), 4u);
        EXPECT_TRUE(opened.shown("folder-working-0"));
        EXPECT_EQ(opened.find("folder-working-0")->toolTip(), qt(Strings::readingFiles(language)));
    }
}

TEST(FoldersTab, TheEmptyStateLeadsThroughTheSheetWhichCancelEscapeAndReturnClose) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}, {"ORRINEL_NO_FOLDERS", "1"}});
        AppModel& model = *opened.model;
        ASSERT_TRUE(model.folders().empty());
        const auto* title = opened.shown<QLabel>("no-folders");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), qt(Strings::noFoldersYet(language)));
        EXPECT_FALSE(opened.shown("folder-list"));
        auto* add = opened.shown<QPushButton>("add-folder");
        ASSERT_TRUE(add);
        EXPECT_EQ(add->text(), qt(Strings::addFolderEllipsis(language)));

        // A cancelled pick opens nothing.
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_FALSE(opened.window->foldersTab()->sheet());

        opened.actions->picked = "/home/user/Downloads";
        const std::vector<std::string> expectedTitle{"Add Downloads", "Ajouter « Downloads »",
                                                     "„Downloads“ hinzufügen"};
        const auto openSheet = [&]() -> NewFolderSheet* {
            QTest::mouseClick(add, Qt::LeftButton);
            NewFolderSheet* sheet = opened.window->foldersTab()->sheet();
            EXPECT_TRUE(sheet && sheet->isVisible());
            return sheet;
        };
        NewFolderSheet* sheet = openSheet();
        ASSERT_TRUE(sheet);
        const auto* sheetTitle = sheet->findChild<QLabel*>("new-folder-title");
        ASSERT_TRUE(sheetTitle);
        EXPECT_EQ(sheetTitle->text().toStdString(), expectedTitle[language == "fr"   ? 1
                                                                  : language == "de" ? 2
                                                                                     : 0]);
        const auto* documents = sheet->findChild<TemplateChipField*>("new-folder-template");
        ASSERT_TRUE(documents);
        EXPECT_EQ(documents->templateText(), model.settings().templateText);
        EXPECT_EQ(sheet->findChild<TemplateChipField*>("new-folder-photo-template")->templateText(),
                  model.settings().photoTemplate);
        EXPECT_FALSE(sheet->findChild<QCheckBox*>("new-folder-skip-existing")->isChecked());

        QTest::mouseClick(sheet->findChild<QPushButton*>("new-folder-cancel"), Qt::LeftButton);
        EXPECT_FALSE(model.pendingFolder());
        EXPECT_TRUE(testing::processEventsUntil([&] { return !opened.window->foldersTab()->sheet(); }));

        sheet = openSheet();
        ASSERT_TRUE(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_FALSE(model.pendingFolder());
        EXPECT_EQ(opened.actions->count("addPendingFolder"), 0);

        sheet = openSheet();
        ASSERT_TRUE(sheet);
        const Uuid pendingID = model.pendingFolder()->id;
        sheet->findChild<QCheckBox*>("new-folder-skip-existing")->setChecked(true);
        sheet->findChild<TemplateChipField*>("new-folder-photo-template")->appendToken(NameToken::date);
        // An emptied template is no override: the folder keeps to the template of Settings.
        auto* receipt = sheet->findChild<TemplateChipField*>("new-folder-receipt-template");
        while (!receipt->templateText().empty()) {
            receipt->removePart(0);
        }
        sheet->findChild<QPushButton*>("new-folder-add")->setFocus();
        QTest::keyClick(sheet, Qt::Key_Return);
        EXPECT_EQ(opened.actions->count("addPendingFolder"), 1);
        ASSERT_TRUE(opened.actions->added);
        EXPECT_EQ(opened.actions->added->id, pendingID);
        EXPECT_TRUE(opened.actions->added->skipsExisting);
        EXPECT_EQ(opened.actions->added->photoTemplate, model.settings().photoTemplate + " {date}");
        EXPECT_EQ(opened.actions->added->templateText, model.settings().templateText);
        EXPECT_EQ(opened.actions->added->receiptTemplate, model.settings().receiptTemplate);
        EXPECT_TRUE(testing::processEventsUntil([&] { return !opened.window->foldersTab()->sheet(); }));

        // The duplicate notice of the model shows on this tab.
        const std::string duplicate = Strings::alreadyWatched("Downloads", language);
        model.setNotice(duplicate);
        model.setNoticeScope(AppModel::NoticeScope::folders);
        const auto* notice = opened.window->foldersTab()->findChild<NoticeLine*>("notice");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), qt(duplicate));
    }
}

TEST(FoldersTab, TheAddButtonIsDisabledAtTwentyFolders) {
    Opened opened = open({});
    for (const auto& [count, enabled] :
         std::vector<std::pair<int, bool>>{{19, true}, {20, false}, {1, true}}) {
        SCOPED_TRACE(count);
        std::vector<WatchedFolder> folders;
        for (int i = 0; i < count; ++i) {
            folders.push_back(folderNamed("Folder " + std::to_string(i)));
        }
        opened.model->setFolders(folders);
        auto* add = opened.shown<QPushButton>("add-folder");
        ASSERT_TRUE(add);
        EXPECT_EQ(add->isEnabled(), enabled);
        EXPECT_TRUE(opened.find("remove-folder-" + QString::number(count - 1)));
        EXPECT_FALSE(opened.find("remove-folder-" + QString::number(count)));
    }
}

TEST(FolderCard, PauseResumeAndRemoveKeepOtherCardsAndTheirState) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}});
        AppModel& model = *opened.model;
        std::vector<WatchedFolder> folders = model.folders();
        folders.insert(folders.begin(), folderNamed("Desk"));
        model.setFolders(folders);
        FolderCard* second = opened.window->foldersTab()->card(folders[1].id);
        ASSERT_TRUE(second);
        QTest::mouseClick(opened.find<QAbstractButton>("expand-folder-1"), Qt::LeftButton);
        EXPECT_TRUE(second->isExpanded());

        auto* pause = opened.find<QPushButton>("pause-folder-1");
        EXPECT_EQ(pause->text(), qt(Strings::pause(language)));
        QTest::mouseClick(pause, Qt::LeftButton);
        EXPECT_EQ(opened.actions->calls.back(), "setFolderEnabled:false");
        EXPECT_EQ(pause->text(), qt(Strings::resume(language)));
        bool captionShown = false;
        for (const QLabel* label : second->findChildren<QLabel*>()) {
            captionShown = captionShown ||
                           (label->isVisibleTo(second) && label->text() == qt(Strings::paused(language)));
        }
        EXPECT_TRUE(captionShown);
        QTest::mouseClick(pause, Qt::LeftButton);
        EXPECT_EQ(opened.actions->calls.back(), "setFolderEnabled:true");
        EXPECT_EQ(pause->text(), qt(Strings::pause(language)));

        // Removing the first folder moves the second up: same card, still expanded, identifiers renumbered.
        QTest::mouseClick(opened.find<QPushButton>("remove-folder-0"), Qt::LeftButton);
        EXPECT_EQ(opened.actions->calls.back(), "removeFolder:Desk");
        ASSERT_EQ(model.folders().size(), 1u);
        EXPECT_EQ(opened.window->foldersTab()->card(folders[1].id), second);
        EXPECT_TRUE(second->isExpanded());
        EXPECT_EQ(opened.find("pause-folder-0"), pause);
        EXPECT_FALSE(opened.find("pause-folder-1"));
        EXPECT_TRUE(opened.find("folder-template-receipt-0"));
    }
}

TEST(FolderTemplate, OnlyAnOverrideThatReadsAsATemplateIsStored) {
    using Store = std::optional<std::optional<std::string>>;
    const std::vector<std::pair<std::string, Store>> cases{
        {"", Store(std::optional<std::string>())},
        {"  \n", Store(std::optional<std::string>())},
        {" {sender} {date} ", Store(std::optional<std::string>("{sender} {date}"))},
        {"Scan {date}", Store(std::optional<std::string>("Scan {date}"))},
        {"{nonsense}", std::nullopt},
        {"no placeholder", std::nullopt},
        {"{sender", std::nullopt},
    };
    for (const auto& [draft, expected] : cases) {
        SCOPED_TRACE(draft);
        EXPECT_EQ(FolderTemplate::overrideToStore(draft), expected);
    }
}

TEST(FolderTemplate, AnEditIsStoredAsItGoesAndTheQuestionAskedOnceWhenItEnds) {
    for (const std::string& language : languages) {
        for (const bool hasEntries : {false, true}) {
            SCOPED_TRACE(language + (hasEntries ? " with entries" : " without entries"));
            Opened opened = open({{"ORRINEL_LANGUAGE", language}, {"ORRINEL_SCENARIO", "still-writing"}});
            AppModel& model = *opened.model;
            ASSERT_EQ(model.folders().size(), 1u);
            const WatchedFolder folder = model.folders().front();
            RenameJournal journal(HistoryLimit::hundred, {});
            journal.entries.push_back(entryIn(hasEntries ? folder.id : Uuid::random(), "a.pdf", "b.pdf"));
            model.setJournal(journal);

            QTest::mouseClick(opened.find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            FolderCard* card = opened.window->foldersTab()->card(folder.id);
            FolderTemplate* row = card->templateRow(AppModel::TemplateSlot::receipt);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->objectName(), "folder-template-receipt-0");
            // An empty editor: nothing is stored on showing it.
            EXPECT_EQ(row->field()->templateText(), "");
            EXPECT_TRUE(opened.actions->storedOverrides.empty());

            // Chip by chip: each stored, no question in between.
            row->field()->appendToken(NameToken::sender);
            row->field()->appendToken(NameToken::date);
            ASSERT_EQ(opened.actions->storedOverrides.size(), 2u);
            EXPECT_EQ(opened.actions->storedOverrides.back(), "{sender} {date}");
            EXPECT_EQ(model.folders().front().receiptTemplateOverride, "{sender} {date}");
            EXPECT_FALSE(row->question());
            // The republished folder leaves the draft alone.
            EXPECT_EQ(row->field()->templateText(), "{sender} {date}");

            // Closing the card ends the edit.
            QTest::mouseClick(opened.find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            QMessageBox* question = opened.window->findChild<QMessageBox*>("folder-template-question");
            if (!hasEntries) {
                EXPECT_FALSE(question);
                continue;
            }
            ASSERT_TRUE(question);
            EXPECT_EQ(question->text(), qt(Strings::applyTemplateToRenamed(language)));
            EXPECT_EQ(opened.window->findChildren<QMessageBox*>().size(), 1);
            QTest::mouseClick(question->findChild<QPushButton*>("folder-template-apply"), Qt::LeftButton);
            EXPECT_EQ(opened.actions->count("renameExistingFiles:" + folder.name), 1);

            // Emptying the row clears the override; the question comes once more, when the edit ends.
            QTest::mouseClick(opened.find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            row = card->templateRow(AppModel::TemplateSlot::receipt);
            EXPECT_EQ(row->field()->templateText(), "{sender} {date}");
            row->field()->removePart(0);
            row->field()->removePart(0);
            EXPECT_EQ(opened.actions->storedOverrides.back(), std::nullopt);
            EXPECT_FALSE(model.folders().front().receiptTemplateOverride);
            row->finishEdit();
            row->finishEdit();
            question = row->question();
            ASSERT_TRUE(question);
            QTest::mouseClick(question->findChild<QPushButton*>("folder-template-keep"), Qt::LeftButton);
            EXPECT_EQ(opened.actions->count("renameExistingFiles:" + folder.name), 1);
        }
    }
}

TEST(HistoryTab, ShowsOffEmptyOrRowsAndClearsOnlyAfterConfirming) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}});
        AppModel& model = *opened.model;
        opened.window->select(MainWindow::Tab::history);
        const Uuid folder = model.folders().front().id;

        model.setJournal(RenameJournal(HistoryLimit::none, {}));
        ASSERT_TRUE(opened.shown<QLabel>("history-off"));
        EXPECT_EQ(opened.find<QLabel>("history-off")->text(), qt(Strings::historyOffExplanation(language)));
        EXPECT_FALSE(opened.shown("no-renames"));
        EXPECT_FALSE(opened.shown("clear-history"));

        model.setJournal(RenameJournal(HistoryLimit::hundred, {}));
        ASSERT_TRUE(opened.shown<QLabel>("no-renames"));
        EXPECT_EQ(opened.find<QLabel>("no-renames")->text(), qt(Strings::nothingRenamedYet(language)));
        EXPECT_FALSE(opened.shown("history-off"));
        EXPECT_FALSE(opened.shown("clear-history"));

        model.setJournal(
            RenameJournal(HistoryLimit::hundred, {entryIn(folder, "scan1.pdf", "Acme Invoice.pdf"),
                                                  entryIn(folder, "scan2.pdf", "Acme Letter.pdf"),
                                                  entryIn(folder, "scan3.pdf", "Acme Offer.pdf")}));
        EXPECT_EQ(opened.window->historyTab()->rowCount(), 3u);
        EXPECT_TRUE(opened.shown("undo-2"));
        auto* clear = opened.shown<QPushButton>("clear-history");
        ASSERT_TRUE(clear);
        EXPECT_EQ(clear->text(), qt(Strings::clearHistory(language)));

        QTest::mouseClick(clear, Qt::LeftButton);
        QMessageBox* confirmation = opened.window->historyTab()->confirmation();
        ASSERT_TRUE(confirmation);
        EXPECT_EQ(confirmation->informativeText(), qt(Strings::clearHistoryWarning(language)));
        auto* cancel = confirmation->findChild<QPushButton*>("clear-history-cancel");
        EXPECT_EQ(confirmation->defaultButton(), cancel);
        EXPECT_EQ(cancel->text(), qt(Strings::cancel(language)));
        // Return takes the default: the history stays.
        QTest::keyClick(confirmation, Qt::Key_Return);
        EXPECT_EQ(opened.actions->count("clearHistory"), 0);
        EXPECT_EQ(model.journal().count(), 3u);

        QTest::mouseClick(clear, Qt::LeftButton);
        confirmation = opened.window->historyTab()->confirmation();
        ASSERT_TRUE(confirmation);
        QTest::mouseClick(confirmation->findChild<QPushButton*>("clear-history-confirm"), Qt::LeftButton);
        EXPECT_EQ(opened.actions->count("clearHistory"), 1);
        EXPECT_TRUE(opened.shown("no-renames"));
        EXPECT_EQ(opened.window->historyTab()->rowCount(), 0u);
    }
}

TEST(HistoryRow, UndoThenRedoMovesTheEditorAndChangesButtonsAndCaptions) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}});
        AppModel& model = *opened.model;
        opened.window->select(MainWindow::Tab::history);
        const JournalEntry entry = entryIn(model.folders().front().id, "scan.pdf", "Acme Invoice.pdf");
        model.setJournal(RenameJournal(HistoryLimit::hundred, {entry}));

        const auto check = [&](bool undone) {
            EXPECT_EQ(opened.shown("undo-0") != nullptr, !undone);
            EXPECT_EQ(opened.shown("redo-0") != nullptr, undone);
            EXPECT_EQ(opened.shown("undone-0") != nullptr, undone);
            EXPECT_EQ(opened.shown("will-not-rename-0") != nullptr, undone);
            auto* editor = opened.find<EditableName>(undone ? "history-previous-0" : "history-name-0");
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->text(), undone ? "scan.pdf" : "Acme Invoice.pdf");
            auto* struck = opened.find<ElidedLabel>(undone ? "history-name-0" : "history-previous-0");
            ASSERT_TRUE(struck);
            EXPECT_EQ(struck->fullText(), undone ? "Acme Invoice.pdf" : "scan.pdf");
            EXPECT_TRUE(struck->font().strikeOut());
        };
        check(false);
        EXPECT_EQ(opened.find<QPushButton>("undo-0")->text(), qt(Strings::undo(language)));
        QTest::mouseClick(opened.find<QPushButton>("undo-0"), Qt::LeftButton);
        check(true);
        EXPECT_EQ(opened.find<QPushButton>("redo-0")->text(), qt(Strings::redo(language)));
        EXPECT_EQ(opened.find<QLabel>("undone-0")->text(), qt(Strings::undone(language)));
        EXPECT_EQ(opened.find<QLabel>("will-not-rename-0")->text(),
                  qt(Strings::willNotRenameAgain(language)));
        QTest::mouseClick(opened.find<QPushButton>("redo-0"), Qt::LeftButton);
        check(false);
        EXPECT_EQ(opened.actions->calls, (std::vector<std::string>{"undo", "redo"}));

        // A row notice shows under the meta line.
        model.setRowNotice("The original name was taken", entry.id);
        ASSERT_TRUE(opened.shown<QLabel>("row-notice-0"));
        EXPECT_EQ(opened.find<QLabel>("row-notice-0")->text(), "The original name was taken");
        QTest::mouseClick(opened.find<QPushButton>("preview-0"), Qt::LeftButton);
        QTest::mouseClick(opened.find<QWidget>("reveal-0"), Qt::LeftButton);
        EXPECT_EQ(opened.actions->calls.back(), "revealInFinder");
        EXPECT_EQ(opened.actions->count("preview"), 1);
    }
}

TEST(HistoryRow, TheThreeNameLayoutsAndTheMetaLine) {
    Opened opened = open({});
    const Uuid folder = opened.model->folders().front().id;
    JournalEntry same = entryIn(folder, "Report.pdf", "Report.pdf");
    JournalEntry byHand = entryIn(folder, "scan.pdf", "Acme.pdf");
    byHand.editedAs = "Mine.pdf";
    JournalEntry shot = entryIn(folder, "Screen Shot.png", "Login page.png");
    shot.kind = FileKind::screenshot;
    shot.basis = NamingBasis::vlm;
    EXPECT_EQ(HistoryRow::layoutOf(same), HistoryRow::Layout::givenIsRestored);
    EXPECT_EQ(HistoryRow::layoutOf(byHand), HistoryRow::Layout::notRestored);
    shot.undoState = UndoState::undone;
    EXPECT_EQ(HistoryRow::layoutOf(shot), HistoryRow::Layout::restored);
    EXPECT_TRUE(HistoryRow::metaLine(shot).startsWith(QString::fromUtf8("screenshot \u00B7 vlm \u00B7 ")));

    opened.window->select(MainWindow::Tab::history);
    opened.model->setJournal(RenameJournal(HistoryLimit::hundred, {same, byHand}));
    EXPECT_FALSE(opened.find("history-previous-0"));
    EXPECT_EQ(opened.find<EditableName>("history-name-0")->text(), "Report.pdf");
    EXPECT_EQ(opened.find<EditableName>("history-name-1")->text(), "Mine.pdf");
    EXPECT_EQ(opened.find<ElidedLabel>("history-previous-1")->fullText(), "scan.pdf");
    EXPECT_EQ(opened.find("history-name-1")->parentWidget(), opened.find("reveal-1")->parentWidget());
}

TEST(EditableName, TypedNamesAreTrimmedBlankOrUnchangedOnesRenameNothingAndEscapeReverts) {
    Opened opened = open({});
    AppModel& model = *opened.model;
    opened.window->select(MainWindow::Tab::history);
    model.setJournal(
        RenameJournal(HistoryLimit::hundred, {entryIn(model.folders().front().id, "scan.pdf", "Acme.pdf")}));
    struct Case {
        const char* typed;
        Qt::Key key;
        std::vector<std::string> renamed;
        const char* shown;
    };
    const std::vector<Case> cases{
        {"   ", Qt::Key_Return, {}, "Acme.pdf"},
        {"  Acme.pdf  ", Qt::Key_Return, {}, "Acme.pdf"},
        {"Other.pdf", Qt::Key_Escape, {}, "Acme.pdf"},
        {"  Acme Invoice 2024.pdf \n", Qt::Key_Return, {"Acme Invoice 2024.pdf"}, "Acme Invoice 2024.pdf"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed);
        auto* editor = opened.find<EditableName>("history-name-0");
        ASSERT_TRUE(editor);
        editor->setFocus();
        editor->selectAll();
        editor->insert(QString::fromUtf8(each.typed));
        QTest::keyClick(editor, each.key);
        EXPECT_EQ(opened.actions->renamed, each.renamed);
        EXPECT_EQ(editor->text(), each.shown);
        if (each.key == Qt::Key_Escape) {
            EXPECT_FALSE(editor->hasFocus());
        }
    }
    // Leaving the field commits what it holds.
    auto* editor = opened.find<EditableName>("history-name-0");
    editor->setFocus();
    editor->selectAll();
    editor->insert("Left.pdf");
    opened.find<QWidget>("clear-history")->setFocus();
    EXPECT_EQ(opened.actions->renamed.back(), "Left.pdf");
}

TEST(HistoryTab, ARowBeingEditedKeepsItsTextCursorAndFocusWhileRenamesArriveAbove) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}});
        AppModel& model = *opened.model;
        opened.window->select(MainWindow::Tab::history);
        const Uuid folder = model.folders().front().id;
        RenameJournal journal(HistoryLimit::hundred, {entryIn(folder, "scan.pdf", "Acme.pdf")});
        model.setJournal(journal);
        auto* editor = opened.find<EditableName>("history-name-0");
        ASSERT_TRUE(editor);
        editor->setFocus();
        ASSERT_TRUE(testing::processEventsUntil([&] { return editor->hasFocus(); }));
        editor->selectAll();
        editor->insert("Half typed");
        editor->setCursorPosition(4);

        for (int i = 1; i <= 3; ++i) {
            journal.entries.insert(journal.entries.begin(),
                                   entryIn(folder, "new" + std::to_string(i) + ".pdf", "New.pdf"));
            model.setJournal(journal);
            EXPECT_EQ(opened.find<EditableName>(qt("history-name-" + std::to_string(i))), editor);
            EXPECT_EQ(editor->text(), "Half typed");
            EXPECT_EQ(editor->cursorPosition(), 4);
            EXPECT_TRUE(editor->hasFocus());
            EXPECT_TRUE(opened.find(qt("undo-" + std::to_string(i))));
        }
        EXPECT_TRUE(opened.actions->renamed.empty());
        // No divider after the last row.
        EXPECT_EQ(opened.window->historyTab()->rowCount(), 4u);
    }
}

TEST(MainWindow, ScreenshotsOfBothTabsInThreeLanguages) {
    const QString folder = QStringLiteral(ORRINEL_BINARY_DIR "/screenshots/main_window");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Opened opened = open({{"ORRINEL_LANGUAGE", language}, {"ORRINEL_FOLDER_ACCESS", "lost"}});
        AppModel& model = *opened.model;
        std::vector<WatchedFolder> folders = model.folders();
        WatchedFolder paused = folderNamed("Scans");
        paused.isEnabled = false;
        folders.push_back(paused);
        model.setFolders(folders);
        model.setWorkByFolder({{folders[0].id, 3}});
        QTest::mouseClick(opened.find<QAbstractButton>("expand-folder-1"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(opened.window->grab().save(folder + "/folders-" + qt(language) + ".png"));

        JournalEntry undone = entryIn(folders[0].id, "IMG_2041.jpg", "Beach at sunset.jpg");
        undone.undoState = UndoState::undone;
        JournalEntry edited = entryIn(folders[0].id, "scan0003.pdf", "Acme Invoice 2024-03.pdf");
        edited.editedAs = "Acme March.pdf";
        model.setJournal(
            RenameJournal(HistoryLimit::hundred,
                          {entryIn(folders[0].id, "document.pdf", "Tax Office Letter.pdf"), undone, edited}));
        model.setRowNotice(Strings::undoneWithDifferentName("IMG_2041 2.jpg", language), undone.id);
        opened.window->select(MainWindow::Tab::history);
        QApplication::processEvents();
        EXPECT_TRUE(opened.window->grab().save(folder + "/history-" + qt(language) + ".png"));
    }
}

TEST(HistoryTab, FiveHundredRowsAreAllListedAndKeptAcrossARepublish) {
    Opened opened = open({});
    AppModel& model = *opened.model;
    opened.window->select(MainWindow::Tab::history);
    const Uuid folder = model.folders().front().id;
    std::vector<JournalEntry> entries;
    for (int i = 0; i < 500; ++i) {
        entries.push_back(
            entryIn(folder, "scan" + std::to_string(i) + ".pdf", "Letter " + std::to_string(i) + ".pdf"));
    }
    model.setJournal(RenameJournal(HistoryLimit::fiveHundred, entries));
    // The first rows at once, the others over the next turns of the event loop.
    EXPECT_EQ(opened.window->historyTab()->rowCount(), std::size_t(HistoryTab::rowsPerTurn));
    EXPECT_TRUE(opened.shown("undo-0"));
    EXPECT_TRUE(testing::processEventsUntil([&] { return opened.window->historyTab()->rowCount() == 500u; }));
    HistoryRow* last = opened.window->historyTab()->row(entries.back().id);
    ASSERT_TRUE(last);
    HistoryRow* first = opened.window->historyTab()->row(entries.front().id);
    const Uuid dropped = entries.back().id;
    entries.insert(entries.begin(), entryIn(folder, "new.pdf", "New.pdf"));
    entries.pop_back();
    model.setJournal(RenameJournal(HistoryLimit::fiveHundred, entries));
    EXPECT_EQ(opened.window->historyTab()->rowCount(), 500u);
    EXPECT_FALSE(opened.window->historyTab()->row(dropped));
    EXPECT_EQ(opened.window->historyTab()->row(entries[1].id), first);
    EXPECT_EQ(opened.find("undo-1"), first->findChild<QPushButton*>("undo-1"));
    EXPECT_TRUE(opened.find("undo-499"));
    EXPECT_FALSE(opened.find("undo-500"));
}

} // namespace
} // namespace orrinel
