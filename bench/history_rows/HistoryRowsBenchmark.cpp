// The History tab at its largest, 500 rows: showing them the first time, taking in a republished journal with
// one new rename at the front (what the pump does after every file), and scrolling from top to bottom. Each
// should stay well under a frame or two of a person's patience (about 100 ms) to show no visible pause.
#include "app/main_window/HistoryTab.h"
#include "app/main_window/MainWindowActions.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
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

// Until every row is made, over as many turns of the event loop as it takes (the window answers in between).
void makeAllFiveHundredRows(benchmark::State& state) {
    const std::vector<JournalEntry> journal = entries(500);
    for (auto _ : state) {
        state.PauseTiming();
        Window window;
        state.ResumeTiming();
        window.model->setJournal(RenameJournal(HistoryLimit::fiveHundred, journal));
        while (window.tab->rowCount() < journal.size()) {
            QApplication::processEvents();
        }
        state.PauseTiming();
        window.tab.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(makeAllFiveHundredRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void republishWithOneNewRename(benchmark::State& state) {
    Window window;
    std::vector<JournalEntry> journal = entries(500);
    window.model->setJournal(RenameJournal(HistoryLimit::fiveHundred, journal));
    QApplication::processEvents();
    int next = 1000;
    for (auto _ : state) {
        journal.insert(journal.begin(), entry(next++));
        journal.pop_back();
        window.model->setJournal(RenameJournal(HistoryLimit::fiveHundred, journal));
        QApplication::processEvents();
    }
}
BENCHMARK(republishWithOneNewRename)->Unit(benchmark::kMillisecond)->Iterations(20);

void scrollThroughFiveHundredRows(benchmark::State& state) {
    Window window;
    window.model->setJournal(RenameJournal(HistoryLimit::fiveHundred, entries(500)));
    QApplication::processEvents();
    QScrollBar* bar = window.tab->findChild<QScrollArea*>("history-list")->verticalScrollBar();
    for (auto _ : state) {
        for (int value = bar->minimum(); value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            window.tab->repaint();
        }
        bar->setValue(bar->minimum());
    }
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
