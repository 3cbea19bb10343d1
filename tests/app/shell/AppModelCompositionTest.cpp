/*
 * Checks which parts AppModel is put together from, in its live form and in its UI-test form, and
 * what those parts do with stored files, arguments and environment variables. The live tests share
 * a fixture that redirects the process environment to temporary folders, which has to happen
 * before makeLive is called. The UI-test cases pass their variables as an argument instead;
 * compose reads the resulting model into a plain Composed value, which is compared field by field
 * or reduced to ScenarioTraits. Where a result arrives through the event loop, processEventsUntil
 * runs the loop until it is there.
 */
#include "adapters/login_item/LoginItem.h"
#include "adapters/system/ApplicationSupportStorage.h"
#include "adapters/system/UserDefaultsStorage.h"
#include "adapters/vlm/ModelDownloader.h"
#include "adapters/vlm/ScriptedModelDownloader.h"
#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "core/model/JournalStore.h"
#include "core/model/NameProposer.h"
#include "core/model/Orrinel.h"
#include "core/model/OrrinelStore.h"
#include "harness/Scenario.h"
#include "harness/ScriptedWatcher.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/localmodel/ModelServerProbe.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/RecordingLogSink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string_view>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

// Points the XDG base folders at empty temporary ones for one test, and back afterwards.
class XdgFolders : public ::testing::Test {
protected:
    // Both old values are copied into strings before the first setenv, since a later change of the
    // environment may invalidate what getenv returned. A variable that was not set is remembered
    // as nullopt, which is different from one set to an empty text.
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
        ::setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            // A variable that was absent before the test is removed again rather than left behind
            // empty.
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }

    // These only build paths. SetUp creates neither folder, so a test that needs one before the
    // application has written there must create it itself.
    fs::path configHome() const { return fs::path(m_folder.path()) / "config"; }
    fs::path dataHome() const { return fs::path(m_folder.path()) / "data"; }
    fs::path defaultsFile() const { return configHome() / Orrinel::bundleIdentifier / "defaults.json"; }
    fs::path supportFolder() const { return dataHome() / Orrinel::bundleIdentifier; }

    // Every file below both XDG folders.
    std::vector<fs::path> filesUnderXdg() const {
        // Folders are listed along with files, so even an empty folder made by the application
        // shows up. A root that does not exist sets the error code instead of throwing and adds
        // nothing.
        std::vector<fs::path> found;
        for (const fs::path& root : {configHome(), dataHome()}) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
                 it.increment(error)) {
                found.push_back(it->path());
            }
        }
        return found;
    }

    void storeHistoryLimit(HistoryLimit limit) {
        // Writes through the same kind of store over the defaults file, and starts from the
        // settings already there, so that only the limit changes.
        OrrinelStore store(std::make_shared<UserDefaultsStorage>(defaultsFile()), "en");
        Settings settings = store.settings();
        settings.historyLimit = limit;
        store.setSettings(settings);
    }

    void storeJournal(std::size_t entries, HistoryLimit limit) {
        // While the entries are recorded the limit in force is five hundred, whatever the caller
        // asked for; the requested limit is put in afterwards, just before the journal is written.
        RenameJournal journal(HistoryLimit::fiveHundred, {});
        for (std::size_t i = 0; i < entries; ++i) {
            JournalEntry entry;
            entry.id = Uuid::random();
            entry.folderID = Uuid::random();
            entry.originalName = "scan " + std::to_string(i) + ".pdf";
            entry.newName = "Invoice " + std::to_string(i) + ".pdf";
            // The index makes each identity distinct within the one volume, so no two entries
            // stand for the same file.
            entry.identity = FileIdentity{std::to_string(i), "volume"};
            journal.record(entry);
        }
        journal.limit = limit;
        auto support = ApplicationSupportStorage::create(Orrinel::bundleIdentifier);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and fails at its own checks.
        ASSERT_TRUE(support);
        ASSERT_TRUE(support->write(*journal.toJsonText(), JournalStore::fileName));
    }

    // Parses the file itself instead of asking a model, so the count is of what was really
    // written. Text that cannot be parsed counts as 0, the same as a journal without entries.
    std::size_t entriesOnDisk() const {
        std::ifstream file(supportFolder() / JournalStore::fileName);
        std::stringstream text;
        text << file.rdbuf();
        const auto journal = RenameJournal::fromJsonText(text.str());
        return journal ? journal->count() : 0;
    }

private:
    testing::TemporaryFolder m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

using LiveComposition = XdgFolders;

// The file holds 300 entries under a limit of five hundred in both cases, so only the limit in the
// settings can explain the difference: with five hundred stored all 300 stay, with two hundred
// stored 200 stay.
TEST_F(LiveComposition, KeepsAHistoryLongerThanTheDefaultLimitThatTheUserStored) {
    struct Case {
        HistoryLimit stored;
        std::size_t kept;
    };
    for (const Case& c : {Case{HistoryLimit::fiveHundred, 300}, Case{HistoryLimit::twoHundred, 200}}) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        // Both cases use the same folders; these two calls overwrite what the case before left
        // there.
        storeHistoryLimit(c.stored);
        storeJournal(300, HistoryLimit::fiveHundred);
        const auto model = AppModel::makeLive({"orrinel"}, {});
        // Checked before setLimit is called. Were the journal first loaded under a smaller
        // default, the entries beyond it would be gone by now and raising the limit later could
        // not bring them back.
        EXPECT_EQ(model->journalStore()->journal().count(), c.kept);
        // What start-up does next with the stored limit keeps them, on disk too.
        model->journalStore()->setLimit(c.stored);
        EXPECT_EQ(model->journalStore()->journal().count(), c.kept);
        EXPECT_EQ(entriesOnDisk(), c.kept);
    }
}

// A kill in the middle of an atomic write leaves its temporary file; the next launch removes those beside the
// settings and the history, and nothing else.
TEST_F(LiveComposition, LeftoversOfWritesCutShortAreRemovedAtLaunch) {
    // Real settings and a real history have to be there first, so that the test can also see them
    // survive the clean-up.
    storeHistoryLimit(HistoryLimit::hundred);
    storeJournal(1, HistoryLimit::hundred);
    // A leftover is named after the complete file name, extension included, with a dot and six
    // characters added, and lies in the same folder as its target.
    const fs::path settingsLeftover = defaultsFile().string() + ".Q1w2E3";
    const fs::path journalLeftover = (supportFolder() / JournalStore::fileName).string() + ".x9Y8z7";
    for (const fs::path& leftover : {settingsLeftover, journalLeftover}) {
        // Opening the stream creates the file, and the temporary closes it at the end of the
        // statement. The leftovers stay empty, as only their names matter here.
        std::ofstream(leftover).flush();
    }
    const auto model = AppModel::makeLive({"orrinel"}, {});
    EXPECT_FALSE(fs::exists(settingsLeftover));
    EXPECT_FALSE(fs::exists(journalLeftover));
    EXPECT_TRUE(fs::exists(defaultsFile()));
    // Counting the entry shows more than that the file exists: the history must still be readable
    // and complete.
    EXPECT_EQ(entriesOnDisk(), 1u);
}

// Renaming with a history kept only in memory would rename this run's files again at the next launch: without
// a data folder nothing can be recorded, so renaming waits for the history, from the start.
TEST_F(LiveComposition, WithoutADataFolderNothingCanBeRecordedAndRenamingWaits) {
    // A regular file in the middle of the path makes creating anything below it fail, and does so
    // even for a user whom folder permissions would not stop.
    const fs::path blocked = fs::path(dataHome()) / "not-a-folder";
    fs::create_directories(dataHome());
    std::ofstream(blocked) << "a file where the data folder should be";
    ::setenv("XDG_DATA_HOME", (blocked / "share").c_str(), 1);

    // Recording has to begin before makeLive, because the error is expected while the model is
    // being composed.
    testing::ScopedLogRecording log;
    const auto model = AppModel::makeLive({"orrinel"}, {});
    std::vector<std::string> shellErrors;
    for (const auto& line : log.lines()) {
        // Errors of other categories are left out, so they neither satisfy nor break the
        // expectation of exactly one message from the shell.
        if (line.level >= log::Level::error && line.category == "shell") {
            shellErrors.push_back(line.message);
        }
    }
    ASSERT_EQ(shellErrors.size(), 1u) << ::testing::PrintToString(shellErrors);
    EXPECT_NE(shellErrors.front().find("renaming waits"), std::string::npos) << shellErrors.front();

    // No rename can be written ahead, so the engine makes none; no save reports success.
    JournalEntry entry;
    entry.id = Uuid::random();
    entry.originalName = "a.pdf";
    entry.newName = "b.pdf";
    entry.identity = FileIdentity{"1", "volume"};
    // The intent is complete and plausible, with paths, identity and entry, so a refusal comes
    // from the history that cannot be written and not from a gap in the request.
    EXPECT_FALSE(model->journalStore()->log()->begin(WriteAheadLog::Intent{
        WriteAheadLog::Change::rename, "/in/a.pdf", "/in/b.pdf", entry.identity, entry}));
    EXPECT_FALSE(
        model->journalStore()->save(RenameJournal(HistoryLimit::hundred, {entry}), RenamedFiles{}, 0));
    // The failure must also be readable from the store, not just from the return value of the
    // save.
    EXPECT_TRUE(model->journalStore()->writeProblem());

    bool started = false;
    model->start([&started] { started = true; });
    // The callback runs from the event loop, and readiness is looked at only once start has
    // reported back. If it never does, the ASSERT ends the test here.
    ASSERT_TRUE(testing::processEventsUntil([&] { return started; }));
    EXPECT_FALSE(model->historyWritable());
    EXPECT_EQ(model->readiness(), QueueReadiness::waitingForHistory());
    // Starting must not have found a way to create the folder after all.
    EXPECT_FALSE(fs::exists(blocked / "share"));
}

// The position among the arguments does not matter, but the text does: one extra letter at the end
// or a small first letter leaves the application in its live form. Extra arguments around the
// right one change nothing.
TEST_F(LiveComposition, TheUITestArgumentMustBeOneWholeArgument) {
    struct Case {
        std::vector<std::string> arguments;
        bool uiTest;
    };
    const std::vector<Case> cases = {
        {{"orrinel", "-OrrinelUITestMode"}, true},
        {{"orrinel", "--verbose", "-OrrinelUITestMode", "x"}, true},
        {{"orrinel", "-OrrinelUITestModeX"}, false},
        {{"orrinel", "-orrinelUITestMode"}, false},
        {{"orrinel"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto model = AppModel::makeLive(c.arguments, {});
        const auto downloader = model->ensureDownloader();
        ASSERT_TRUE(downloader);
        if (c.uiTest) {
            // The concrete types show which form was composed: a dynamic cast to the type of the
            // other form would give null.
            EXPECT_TRUE(std::dynamic_pointer_cast<FixedFolderAccess>(model->access()));
            EXPECT_TRUE(std::dynamic_pointer_cast<ScriptedModelDownloader>(downloader));
            EXPECT_FALSE(model->startsUpdater());
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<LiveFolderAccess>(model->access()));
            EXPECT_TRUE(std::dynamic_pointer_cast<ModelDownloader>(downloader));
            EXPECT_TRUE(model->startsUpdater());
            // Live conditions come from the probes, so there must be no fixed ones to take their
            // place.
            EXPECT_FALSE(model->fixedConditions());
            EXPECT_TRUE(model->powerProbe() && model->thermalProbe());
        }
    }
}

TEST_F(LiveComposition, TheUITestModeTouchesNoRealFolderNorTheNetwork) {
    const auto model =
        AppModel::makeLive({"orrinel", "-OrrinelUITestMode"}, {{"ORRINEL_SCENARIO", "ordinary-downloads"}});
    // Captions switched on and a download asked for: the scripted downloader plays it through.
    std::vector<VLMModelState> states;
    // The model is also the context object of the connection, so the handler is disconnected when
    // the model goes.
    QObject::connect(model.get(), &AppModel::modelStateChanged, model.get(),
                     [&] { states.push_back(model->modelState()); });
    const auto downloader = model->ensureDownloader();
    downloader->start();
    downloader->deleteDownload();
    // Start and deletion are requested back to back, and their state changes arrive while events
    // are processed. Five are awaited in all, and the last must be the idle state that deletion
    // leads to.
    ASSERT_TRUE(testing::processEventsUntil([&] { return states.size() == 5; }));
    EXPECT_EQ(states.back(), VLMModelState::idle());
    // Both stores are made to save on purpose. Without these writes the folders might be empty
    // merely because nothing had been stored yet.
    model->journalStore()->save(RenameJournal(HistoryLimit::hundred, {}));
    model->store()->setSettings(Settings::withLanguage("de"));
    EXPECT_EQ(filesUnderXdg(), std::vector<fs::path>{});
    EXPECT_FALSE(model->powerProbe() || model->thermalProbe());
}

// The threads of this process that carry the name.
std::size_t threadsNamed(std::string_view name) {
    // Linux lists each thread of the process as a folder whose comm file holds the thread's name,
    // cut to 15 bytes, so a longer name would never match. A thread that ends between the listing
    // and the read yields no line and is not counted.
    std::size_t count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) {
            ++count;
        }
    }
    return count;
}

// The model-server probe and the analytics client each run a thread of their own from the moment they are
// made until they are gone, so their threads tell whether a composition made one, wherever it keeps it.
TEST_F(LiveComposition, TheUITestModeMakesNoModelServerProbeAndNoAnalyticsClient) {
    // A thread that was just joined may show for a moment longer.
    const auto noneNamed = [](const char* name) {
        // Waits up to two seconds for the count to reach zero, and gives false if it does not.
        return testing::processEventsUntil([&] { return threadsNamed(name) == 0; }, std::chrono::seconds(2));
    };
    // The counts below are exact, so threads from earlier tests must be gone before anything is
    // made here.
    ASSERT_TRUE(noneNamed(ModelServerProbe::threadName));
    ASSERT_TRUE(noneNamed(AnalyticsClient::threadName));
    {
        // What the count sees: the live composition's probe, and a client for a configured app.
        const auto live = AppModel::makeLive({"orrinel"}, {});
        EXPECT_EQ(threadsNamed(ModelServerProbe::threadName), 1u);
        // The address is on the loopback interface, so the client sends nothing beyond this
        // machine.
        const auto client = AnalyticsClient::start(
            {.appID = "app", .ingestAddress = "http://127.0.0.1:9/", .stateDirectory = dataHome()});
        ASSERT_TRUE(client);
        EXPECT_EQ(threadsNamed(AnalyticsClient::threadName), 1u);
    }
    ASSERT_TRUE(noneNamed(ModelServerProbe::threadName));
    ASSERT_TRUE(noneNamed(AnalyticsClient::threadName));

    // Composed, started and through its first drain, the UI-test model has made neither.
    const auto model =
        AppModel::makeLive({"orrinel", "-OrrinelUITestMode"}, {{"ORRINEL_SCENARIO", "ordinary-downloads"}});
    bool started = false;
    model->start([&started] { started = true; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return started; }));
    // Entries in the journal show that the model has really worked through its files, so the zero
    // counts below hold for a model in use and not just for a freshly made one.
    EXPECT_GT(model->journal().count(), 0u) << "the scenario's files were renamed";
    EXPECT_EQ(threadsNamed(ModelServerProbe::threadName), 0u);
    EXPECT_EQ(threadsNamed(AnalyticsClient::threadName), 0u);
}

// What the UI-test composition made of an environment, as far as the tests below look.
struct Composed {
    std::string firstFile; // of the scripted watcher's events: which scenario was seeded
    std::size_t events = 0;
    ModelAvailability availability = ModelAvailability::available;
    Settings settings;
    bool folderAccessRefused = false;
    bool seeded = false;
    bool suppressFirstRunNotice = false;
    WorkConditions conditions;
    LoginItemStatus loginItemStatus = LoginItemStatus::notRegistered;
    LoginItemStatus afterRegistering = LoginItemStatus::notRegistered;
    HistoryLimit journalLimit = HistoryLimit::hundred;
    std::optional<fs::path> picked;
    // The caption-model downloader's state after its first start.
    VLMModelState afterFirstStart;
};

// Takes all its readings from one new model, and their order matters: the login item's status is
// read before registration is requested, and the downloader's state right after its start. The
// environment is an argument, so nothing carries over from one call to the next.
Composed compose(const AppModel::Environment& environment) {
    const auto model = AppModel::makeUITest(environment);
    Composed composed;
    // The result of the cast is used at once, so the composition must have a ScriptedWatcher here.
    const auto& script = std::dynamic_pointer_cast<ScriptedWatcher>(model->watcher())->script();
    composed.events = script.size();
    // A script without events gives an empty name, in the same way as the traits of a scenario
    // without files.
    composed.firstFile = script.empty() ? "" : script.front().fileName();
    composed.availability = model->proposer()->availability();
    composed.settings = model->store()->settings();
    composed.folderAccessRefused = !model->access()->resolve(Scenario::folder());
    composed.seeded = model->seedFolder() == Scenario::folder();
    composed.suppressFirstRunNotice = model->suppressFirstRunNotice();
    // Without fixed conditions the default ones are reported, so the two cases look alike in the
    // result.
    composed.conditions = model->fixedConditions().value_or(WorkConditions{});
    composed.loginItemStatus = model->loginItem()->status();
    // Asks for registration and keeps the status that results, which is how a refusing login item
    // is told from a willing one.
    composed.afterRegistering = model->loginItem()->apply(true);
    composed.journalLimit = model->journalStore()->journal().limit;
    // pickFolder returns a function; the second pair of parentheses calls it.
    composed.picked = model->pickFolder()();
    const auto downloader = model->ensureDownloader();
    downloader->start();
    // Read without running the event loop, so this is the first step only: "0.426,ready" gives
    // downloading at 0.426. In "0.426,Ready" the misspelled second step discards the whole list,
    // the valid first step included, and the state is ready, as without the variable.
    composed.afterFirstStart = downloader->currentState();
    return composed;
}

// Most expectations are taken from the scenario's own definition, so a changed row in the table
// needs no change here. The rest are the defaults of the other variables.
TEST(UITestComposition, WithoutVariablesItIsTheOrdinaryDownloadsScenario) {
    const Scenario::Definition ordinary = *Scenario::named("ordinary-downloads");
    const Composed composed = compose({});
    EXPECT_EQ(composed.events, ordinary.files.size());
    EXPECT_EQ(composed.firstFile, ordinary.files.front().name);
    EXPECT_EQ(composed.availability, ordinary.availability);
    EXPECT_EQ(composed.settings.language, "en");
    EXPECT_EQ(composed.settings.templateText, ordinary.templateText);
    EXPECT_TRUE(composed.seeded);
    EXPECT_TRUE(composed.suppressFirstRunNotice);
    EXPECT_FALSE(composed.folderAccessRefused);
    EXPECT_EQ(composed.conditions, ordinary.conditions);
    EXPECT_EQ(composed.loginItemStatus, LoginItemStatus::notRegistered);
    EXPECT_EQ(composed.afterRegistering, LoginItemStatus::enabled);
    EXPECT_EQ(composed.journalLimit, ordinary.historyLimit);
    EXPECT_EQ(composed.picked, Scenario::folderURL());
    EXPECT_EQ(composed.afterFirstStart, VLMModelState::ready());

    // Composed does not carry the updater, the clock or the configuration, so a second model is
    // made to look at them.
    const auto model = AppModel::makeUITest({});
    EXPECT_FALSE(model->startsUpdater());
    EXPECT_EQ(model->clock()->now(), Scenario::now());
    EXPECT_FALSE(model->config().telemetryAppID);
}

// What tells the scenarios apart in a composition: which files arrive, the conditions, the model, the
// template and the history limit.
struct ScenarioTraits {
    std::size_t events = 0;
    std::string firstFile;
    WorkConditions conditions;
    ModelAvailability availability = ModelAvailability::available;
    std::string templateText;
    HistoryLimit journalLimit = HistoryLimit::hundred;

    // Compares all six members; the language also derives != from it, which the check that two
    // rows differ relies on.
    friend bool operator==(const ScenarioTraits&, const ScenarioTraits&) = default;
    // Prints three of the six members. Two values that look the same in a failure message may
    // still differ in conditions, availability or history limit.
    friend std::ostream& operator<<(std::ostream& out, const ScenarioTraits& traits) {
        return out << traits.events << " events from " << traits.firstFile << ", template "
                   << traits.templateText;
    }
};

// Both overloads fill the members by position, so a member added to or moved in ScenarioTraits
// must be changed in both in the same way.
ScenarioTraits traits(const Composed& composed) {
    return {composed.events,
            composed.firstFile,
            composed.conditions,
            composed.availability,
            composed.settings.templateText,
            composed.journalLimit};
}

ScenarioTraits traits(const Scenario::Definition& scenario) {
    return {scenario.files.size(), scenario.files.empty() ? "" : scenario.files.front().name,
            scenario.conditions,   scenario.availability,
            scenario.templateText, scenario.historyLimit};
}

// A scenario is looked up by its exact name; any other name gives the table's first row. That row is also the
// scenario without the variable, so the names below are checked against the first row itself, and the
// misspellings are those of other rows, which a lookup ignoring case or spaces would find.
TEST(UITestComposition, TheScenarioIsFoundByItsExactNameAndAnyOtherNameGivesTheFirstRow) {
    const std::vector<Scenario::Definition> all = Scenario::all();
    ASSERT_GE(all.size(), 2u);
    // Refers into the vector above, which therefore has to stay alive and unchanged for the rest
    // of the test.
    const Scenario::Definition& first = all.front();
    const Scenario::Definition battery = *Scenario::named("on-battery");
    // If "on-battery" were the first row, or had the same traits, a lookup that wrongly accepted a
    // misspelling would give the expected result and the second loop would prove nothing.
    ASSERT_NE(battery.name, first.name);
    ASSERT_NE(traits(battery), traits(first)) << "the two rows must differ where the test looks";

    for (const Scenario::Definition& scenario : all) {
        SCOPED_TRACE(scenario.name);
        EXPECT_EQ(traits(compose({{"ORRINEL_SCENARIO", scenario.name}})), traits(scenario));
    }
    // Besides case and spaces, the list covers a lookup that treats an underscore as a hyphen and
    // one that accepts the beginning of a name, as in "on-batter".
    for (const char* name : {"no-such-scenario", "ON-BATTERY", "On-Battery", "on-battery ", " on-battery",
                             "on_battery", "on-batter", "ORDINARY-DOWNLOADS", ""}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_EQ(traits(compose({{"ORRINEL_SCENARIO", name}})), traits(first));
    }
}

// Each case pairs an environment with a check of what compose makes of it. Most variables appear
// twice, once with a value that takes effect and once with a near miss that must leave the
// default.
TEST(UITestComposition, EveryVariableMapsExactlyAndOtherSpellingsCountAsAbsent) {
    const std::vector<Scenario::Definition> all = Scenario::all();
    ASSERT_GE(all.size(), 2u);
    // With at least two rows, the last is a different one from the first, which is what an ignored
    // variable would give.
    const Scenario::Definition& other = all.back();
    const Scenario::Definition ordinary = *Scenario::named("ordinary-downloads");

    struct Case {
        AppModel::Environment environment;
        std::function<void(const Composed&)> check;
    };
    // Several checks hold the scenarios above by reference, so those have to be declared before
    // this table and outlive it.
    const std::vector<Case> cases = {
        {{{"ORRINEL_SCENARIO", other.name}},
         [&](const Composed& c) {
             EXPECT_EQ(c.events, other.files.size());
             EXPECT_EQ(c.conditions, other.conditions);
         }},
        {{{"ORRINEL_MODEL", "notReady"}},
         [](const Composed& c) { EXPECT_EQ(c.availability, ModelAvailability::notReady); }},
        {{{"ORRINEL_MODEL", "NotReady"}},
         [&](const Composed& c) { EXPECT_EQ(c.availability, ordinary.availability); }},
        {{{"ORRINEL_LANGUAGE", "de"}}, [](const Composed& c) { EXPECT_EQ(c.settings.language, "de"); }},
        {{{"ORRINEL_LANGUAGE", "pt-BR"}}, [](const Composed& c) { EXPECT_EQ(c.settings.language, "pt-BR"); }},
        {{{"ORRINEL_MAINS_ONLY", "1"}},
         [](const Composed& c) {
             // The value "1" changes two settings at once: renaming on battery is switched off and
             // the first-run notice counts as seen.
             EXPECT_FALSE(c.settings.renamesOnBatteryToo);
             EXPECT_TRUE(c.settings.hasSeenFirstRunNotice);
         }},
        {{{"ORRINEL_MAINS_ONLY", "true"}},
         [&](const Composed& c) {
             // Only "1" switches this on; "true" leaves the setting as the scenario's conditions
             // have it.
             EXPECT_EQ(c.settings.renamesOnBatteryToo, ordinary.conditions.renamesOnBatteryToo);
         }},
        {{{"ORRINEL_LAUNCH_AT_LOGIN", "1"}},
         [](const Composed& c) { EXPECT_TRUE(c.settings.launchAtLogin); }},
        {{{"ORRINEL_LAUNCH_AT_LOGIN", "yes"}},
         [](const Composed& c) { EXPECT_FALSE(c.settings.launchAtLogin); }},
        {{{"ORRINEL_FOLDER_ACCESS", "lost"}}, [](const Composed& c) { EXPECT_TRUE(c.folderAccessRefused); }},
        {{{"ORRINEL_FOLDER_ACCESS", "Lost"}}, [](const Composed& c) { EXPECT_FALSE(c.folderAccessRefused); }},
        {{{"ORRINEL_NO_FOLDERS", "1"}}, [](const Composed& c) { EXPECT_FALSE(c.seeded); }},
        {{{"ORRINEL_NO_FOLDERS", "0"}}, [](const Composed& c) { EXPECT_TRUE(c.seeded); }},
        {{{"ORRINEL_FIRST_RUN", "1"}}, [](const Composed& c) { EXPECT_FALSE(c.suppressFirstRunNotice); }},
        {{{"ORRINEL_FIRST_RUN", "2"}}, [](const Composed& c) { EXPECT_TRUE(c.suppressFirstRunNotice); }},
        {{{"ORRINEL_POWER", "battery"}},
         [&](const Composed& c) {
             // The variable replaces the power state alone, and the thermal state remains that of
             // the scenario.
             EXPECT_EQ(c.conditions.power, PowerState::battery);
             EXPECT_EQ(c.conditions.thermal, ordinary.conditions.thermal);
         }},
        {{{"ORRINEL_POWER", "Battery"}},
         [&](const Composed& c) { EXPECT_EQ(c.conditions.power, ordinary.conditions.power); }},
        {{{"ORRINEL_LOGINITEM_STATUS", "requiresApproval"}},
         [](const Composed& c) { EXPECT_EQ(c.loginItemStatus, LoginItemStatus::requiresApproval); }},
        {{{"ORRINEL_LOGINITEM_STATUS", "RequiresApproval"}},
         [](const Composed& c) { EXPECT_EQ(c.loginItemStatus, LoginItemStatus::notRegistered); }},
        {{{"ORRINEL_LOGINITEM_REFUSES", "1"}, {"ORRINEL_LAUNCH_AT_LOGIN", "1"}},
         [](const Composed& c) {
             // The wish and its outcome are separate: the setting still asks for launch at login
             // although registration was refused.
             EXPECT_TRUE(c.settings.launchAtLogin);
             EXPECT_EQ(c.afterRegistering, LoginItemStatus::notRegistered);
         }},
        {{{"ORRINEL_LOGINITEM_REFUSES", "true"}},
         [](const Composed& c) { EXPECT_EQ(c.afterRegistering, LoginItemStatus::enabled); }},
        {{{"ORRINEL_DOWNLOAD_STEPS", "0.426,ready"}},
         [](const Composed& c) { EXPECT_EQ(c.afterFirstStart, VLMModelState::downloading(0.426)); }},
        {{{"ORRINEL_DOWNLOAD_STEPS", "0.426,Ready"}},
         [](const Composed& c) { EXPECT_EQ(c.afterFirstStart, VLMModelState::ready()); }},
    };
    for (const Case& c : cases) {
        // The checks are lambdas defined elsewhere in the table, so the trace names the
        // environment that a failure belongs to.
        SCOPED_TRACE(::testing::PrintToString(c.environment));
        c.check(compose(c.environment));
    }
}

} // namespace
} // namespace orrinel
