// The History tab at its largest, 500 rows: showing them the first time, switching to the tab that took them
// in while hidden (at most 50 ms), and scrolling from top to bottom, a page at a time. Each should stay well
// under a frame or two of a person's patience (about 100 ms) to show no visible pause; the whole scroll makes
// every row once.
//
// During a drain the pump republishes the journal with one new rename at the front after every file or so,
// and both lists that show it, the History tab and the tray popover, take it in on the GUI thread: with 100
// and with 500 entries, at most 1 ms each with 500, so that the GUI thread spends less than the drain.
#include "app/main_window/HistoryTab.h"
#include "app/main_window/MainWindowActions.h"
#include "app/views/MenuBarPopover.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace orrinel;

class NoActions final : public MainWindowActions {
public:
    void chooseFolder() override {}
    void addPendingFolder() override {}
    void removeFolder(const WatchedFolder&) override {}
    void setFolderEnabled(bool, const WatchedFolder&) override {}
    void setTemplateOverride(std::optional<std::string>, AppModel::TemplateSlot, const WatchedFolder&,
                             Then) override {}
    void renameExistingFiles(const WatchedFolder&) override {}
    void repickFolder(const WatchedFolder&) override {}
    void undo(const JournalEntry&) override {}
    void redo(const JournalEntry&) override {}
    void rename(const JournalEntry&, const std::string&, Then) override {}
    void preview(const JournalEntry&) override {}
    void revealInFinder(const JournalEntry&) override {}
    void clearHistory() override {}
};

JournalEntry entry(int number) {
    JournalEntry made;
    made.id = Uuid::random();
    made.folderID = Uuid::random();
    made.originalName = "Scan_2026071" + std::to_string(number) + ".pdf";
    made.newName = "Acme Invoice " + std::to_string(number) + ".pdf";
    made.at = Date{800000000.0 + number};
    made.identity = FileIdentity{std::to_string(number), "volume"};
    made.kind = FileKind::pdf;
    made.basis = NamingBasis::model;
    made.undoState = number % 7 == 0 ? UndoState::undone : UndoState::undoable;
    return made;
}

std::vector<JournalEntry> entries(int count, int first = 0) {
    std::vector<JournalEntry> made;
    for (int i = 0; i < count; ++i) {
        made.push_back(entry(first + i));
    }
    return made;
}

struct Window {
    std::unique_ptr<AppModel> model = AppModel::makeUITest({});
    NoActions actions;
    std::unique_ptr<HistoryTab> tab = std::make_unique<HistoryTab>(*model, actions);
    Window() {
        tab->resize(756, 480);
        tab->show();
        QApplication::processEvents();
    }
};

void showFiveHundredRows(benchmark::State& state) {
    const std::vector<JournalEntry> journal = entries(500);
    for (auto _ : state) {
        state.PauseTiming();
        Window window;
        state.ResumeTiming();
        window.model->setJournal(RenameJournal(HistoryLimit::fiveHundred, journal));
        QApplication::processEvents();
        state.PauseTiming();
        window.tab.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(showFiveHundredRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The tab behind another one while the journal comes, as in the main window, then switched to and painted.
void switchToFiveHundredRows(benchmark::State& state) {
    const std::vector<JournalEntry> journal = entries(500);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = AppModel::makeUITest({});
        NoActions actions;
        QTabWidget tabs;
        tabs.addTab(new QWidget, "Folders");
        tabs.addTab(new HistoryTab(*model, actions), "History");
        tabs.resize(780, 560);
        tabs.show();
        model->setJournal(RenameJournal(HistoryLimit::fiveHundred, journal));
        QApplication::processEvents();
        state.ResumeTiming();
        tabs.setCurrentIndex(1);
        tabs.repaint();
        state.PauseTiming();
        tabs.clear();
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 50;
}
BENCHMARK(switchToFiveHundredRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The popover shown in its popup, as when the tray icon has been clicked during a drain.
struct Popover {
    std::unique_ptr<AppModel> model = AppModel::makeUITest({});
    std::unique_ptr<QWidget> popup = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    MenuBarPopover* popover = new MenuBarPopover(*model, {}, popup.get());
    Popover() {
        auto* layout = new QVBoxLayout(popup.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(popover);
        popup->show();
        QApplication::processEvents();
    }
};

// `state.range(0)` entries, then one journal after another with a new rename at the front and the oldest
// gone: the model's announcement and all that the view then does on the GUI thread, its layout and paint
// included. Building the journal value is the pump's work, not the view's, and is left out.
template <class View> void republishWithOneNewRename(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    View view;
    std::vector<JournalEntry> journal = entries(count);
    view.model->setJournal(RenameJournal(HistoryLimit::fiveHundred, journal));
    // Whatever either list leaves to later turns of the event loop is done before the figures are taken.
    for (int turn = 0; turn < 100; ++turn) {
        QApplication::processEvents();
    }
    int next = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        journal.insert(journal.begin(), entry(next++));
        journal.pop_back();
        RenameJournal published(HistoryLimit::fiveHundred, journal);
        state.ResumeTiming();
        view.model->setJournal(std::move(published));
        QApplication::processEvents();
    }
    state.counters["target_ms"] = 1;
}
BENCHMARK(republishWithOneNewRename<Window>)
    ->Name("historyTabTakesInOneNewRename")
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(republishWithOneNewRename<Popover>)
    ->Name("popoverTakesInOneNewRename")
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

void scrollThroughFiveHundredRows(benchmark::State& state) {
    Window window;
    window.model->setJournal(RenameJournal(HistoryLimit::fiveHundred, entries(500)));
    QApplication::processEvents();
    QScrollBar* bar = window.tab->findChild<QScrollArea*>("history-list")->verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int value = bar->minimum(); value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            window.tab->repaint();
            ++pages;
        }
        bar->setValue(bar->minimum());
    }
    // Each page is a step a person sees.
    state.counters["pages"] = pages;
}
BENCHMARK(scrollThroughFiveHundredRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
