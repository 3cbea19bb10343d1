// The program as a person runs it: live mode over a folder of its own on this machine, the real extraction
// helper, and a fake model server on one of the model servers' usual ports. The whole run has a network
// namespace of its own where the machine allows one, so that it runs beside a model server of the machine's.
#include "adapters/extraction/LiveExtractor.h"
#include "adapters/intelligence/FoundationModelProposer.h"
#include "adapters/system/LiveFileSystem.h"
#include "adapters/system/SystemClock.h"
#include "adapters/system/UserDefaultsStorage.h"
#include "adapters/vlm/ModelDownloader.h"
#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "core/foundation/Date.h"
#include "core/foundation/Json.h"
#include "core/model/JournalStore.h"
#include "core/model/ModelAvailability.h"
#include "core/model/Orrinel.h"
#include "core/model/OrrinelStore.h"
#include "core/model/RenameJournal.h"
#include "core/model/RenamedFiles.h"
#include "core/model/Settings.h"
#include "core/model/Strings.h"
#include "core/model/UndoState.h"
#include "core/model/VLMModelCatalog.h"
#include "core/model/WriteAheadLog.h"
#include "core/naming/NamingRequest.h"
#include "core/naming/RenamePlanner.h"
#include "platform/localmodel/ModelServerDiscovery.h"
#include "platform/log/SystemLog.h"
#include "platform/pdf/PdfDocument.h"
#include "tests/support/PrivateLoopback.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/VisionModelFolder.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/ImageFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orrinel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::PdfWriter;
using testing::TemporaryFolder;

std::string readText(const fs::path& file) {
    return TemporaryFolder::read(file.string());
}

// What the planner makes of a file, asked the way the engine asks: the same extraction helper, the same
// request, the same proposer (over the given server, or none) and the default settings the run starts with.
struct Planned {
    std::string name;
    NamingBasis basis;
};

std::optional<Planned> plannedName(const fs::path& file, const std::optional<std::string>& serverUrl) {
    const std::string currentName = file.filename().string();
    const FileKind kind = FileKind::fromFileName(currentName);
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    auto content = extractor.extract(file, kind);
    if (!content) {
        ADD_FAILURE() << "cannot read " << currentName;
        return std::nullopt;
    }
    const Settings settings;
    const NamingRequest request =
        NamingRequest::fromContent(kind, *content, settings.templateText, settings.instruction);
    std::optional<RawProposal> proposal;
    if (serverUrl) {
        auto probe = std::make_shared<ModelServerProbe>(
            std::vector<ModelServerCandidate>{{"fake", *serverUrl}}, std::chrono::hours(1));
        probe->refreshAndWait(10s);
        FoundationModelProposer proposer(probe);
        if (auto answer = proposer.propose(request)) {
            proposal = std::move(*answer);
        }
    }
    const RenamePlanner planner{MetadataNamer(SystemClock().timeZoneId())};
    const std::vector<std::string> existing{currentName};
    const RenamePlan plan = planner.plan({
        .kind = kind,
        .content = std::move(*content),
        .proposal = std::move(proposal),
        .generalTemplate = NameTemplate::parse(settings.templateText).value(),
        .receiptTemplate = NameTemplate::parse(settings.receiptTemplate).value(),
        .photoTemplate = NameTemplate::parse(settings.photoTemplate).value(),
        .floor = settings.confidenceFloor,
        .dateStyle = settings.dateStyle,
        .existingNames = existing,
    });
    if (!plan.newName()) {
        ADD_FAILURE() << currentName << " would be left alone: " << plan.skipReason()->rawValue();
        return std::nullopt;
    }
    return Planned{*plan.newName(), plan.basis.value_or(NamingBasis::filename)};
}

// Where the runs are: set by main before any of them, in a network namespace of their own where the machine
// allows one.
testing::PrivateLoopback ownNetwork;

std::optional<std::string> serverAlreadyRunning();

// The fake model server as its own process, on the first free one of the usual ports.
class FakeServerProcess {
public:
    FakeServerProcess(const fs::path& script, const fs::path& output) : m_output(output) {
        m_process.setStandardOutputFile(QString::fromStdString(output.string()));
        m_process.setStandardErrorFile(QString::fromStdString(output.string() + ".err"));
        QStringList ports;
        for (const ModelServerCandidate& candidate : defaultModelServers()) {
            ports << QString::fromStdString(candidate.baseUrl.substr(candidate.baseUrl.rfind(':') + 1));
        }
        m_process.start(ORRINEL_FAKE_MODEL_SERVER,
                        {"--ports", ports.join(','), "--script", QString::fromStdString(script.string())});
        if (!m_process.waitForStarted(10000)) {
            return;
        }
        const QDeadlineTimer deadline(10000);
        static const std::regex listening("listening (127\\.0\\.0\\.1:[0-9]+)");
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            std::smatch found;
            const std::string said = readText(m_output);
            if (std::regex_search(said, found, listening)) {
                m_url = "http://" + found[1].str();
                return;
            }
            QThread::msleep(20);
        }
    }
    ~FakeServerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    const std::optional<std::string>& url() const { return m_url; }
    // The "chat ..." lines it wrote: one per chat it answered.
    std::vector<std::string> chats() const { return linesAfter("chat "); }
    // The "held ..." lines: one per chat whose answer waits for its release file.
    std::vector<std::string> held() const { return linesAfter("held "); }

private:
    std::vector<std::string> linesAfter(std::string_view prefix) const {
        std::vector<std::string> lines;
        std::istringstream said(readText(m_output));
        for (std::string line; std::getline(said, line);) {
            if (line.starts_with(prefix)) {
                lines.push_back(line.substr(prefix.size()));
            }
        }
        return lines;
    }

    QProcess m_process;
    fs::path m_output;
    std::optional<std::string> m_url;
};

// The window's eyes and hands: the probe the program opens on request, one JSON line each way.
class WindowProbe {
public:
    explicit WindowProbe(const std::string& path) {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            m_socket.connectToServer(QString::fromStdString(path));
            if (m_socket.waitForConnected(200)) {
                return;
            }
            m_socket.abort();
            QThread::msleep(50);
        }
    }

    bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }

    json::Value ask(const json::OrderedValue& request) {
        m_socket.write(QByteArray::fromStdString(request.dump() + "\n"));
        m_socket.flush();
        QByteArray line;
        while (!line.contains('\n') && m_socket.waitForReadyRead(10000)) {
            line += m_socket.readAll();
        }
        return json::parse(line.trimmed().toStdString()).value_or(json::Value());
    }

    // Every visible widget of every window, by name.
    std::map<std::string, json::Value> visibleWidgets() {
        std::map<std::string, json::Value> found;
        const json::Value answer = ask({{"op", "windows"}});
        if (const json::Value* windows = json::field(answer, "windows"); windows && windows->is_array()) {
            for (const json::Value& window : *windows) {
                collect(window, found);
            }
        }
        return found;
    }

    // Whether a visible control of any window reads the text, as a person would see it.
    bool showsText(const std::string& text) {
        const json::Value answer = ask({{"op", "windows"}});
        const json::Value* windows = json::field(answer, "windows");
        return windows && windows->is_array() &&
               std::ranges::any_of(*windows, [&](const json::Value& window) { return holds(window, text); });
    }

    // The names the History tab shows, row by row.
    std::vector<std::string> historyNames() {
        const auto widgets = visibleWidgets();
        std::vector<std::string> names;
        for (int row = 0;; ++row) {
            const auto found = widgets.find("history-name-" + std::to_string(row));
            if (found == widgets.end()) {
                return names;
            }
            names.push_back(json::string(found->second, "text").value_or(""));
        }
    }

    // Brings the History tab forward the way the keyboard does.
    bool showHistory() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto widgets = visibleWidgets();
            if (widgets.contains("history-tab")) {
                return true;
            }
            if (widgets.contains("qt_tabwidget_tabbar")) {
                ask({{"op", "key"}, {"name", "qt_tabwidget_tabbar"}, {"key", "Right"}});
            }
            QThread::msleep(100);
        }
        return false;
    }

private:
    static bool holds(const json::Value& node, const std::string& text) {
        if (!node.is_object() || json::boolean(node, "visible") != true) {
            return false;
        }
        if (json::string(node, "text") == text) {
            return true;
        }
        const json::Value* children = json::field(node, "children");
        return children && children->is_array() &&
               std::ranges::any_of(*children, [&](const json::Value& child) { return holds(child, text); });
    }

    static void collect(const json::Value& node, std::map<std::string, json::Value>& found) {
        if (!node.is_object() || json::boolean(node, "visible") != true) {
            return;
        }
        if (const auto name = json::string(node, "name"); name && !name->empty() && !found.contains(*name)) {
            found.emplace(*name, node);
        }
        if (const json::Value* children = json::field(node, "children"); children && children->is_array()) {
            for (const json::Value& child : *children) {
                collect(child, found);
            }
        }
    }

    QLocalSocket m_socket;
};

// Private home, configuration, data and runtime folders, a watched folder stored as the program stores it,
// and the program started and stopped as a session would.
class LiveRun : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "live-run";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            m_core = std::make_unique<QCoreApplication>(argc, argv);
        }
        // On the machine's network the program would take a server of someone else's for the run's own.
        if (!ownNetwork.entered) {
            if (const auto running = serverAlreadyRunning()) {
                GTEST_SKIP() << "a model server answers at " << *running
                             << " and no network namespace could be made to run beside it: "
                             << ownNetwork.whyNot;
            }
        }
        m_inbox = m_root.makeFolder("home/Inbox");
        m_staging = m_root.makeFolder("staging");
        fs::permissions(m_root.makeFolder("runtime"), fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(10000);
        }
    }

    fs::path configFolder() const { return m_root / "config"; }
    fs::path dataFolder() const { return m_root / "data"; }
    fs::path journalFile() const {
        return dataFolder() / std::string(Orrinel::bundleIdentifier) / std::string(JournalStore::fileName);
    }
    fs::path renamedFile() const {
        return dataFolder() / std::string(Orrinel::bundleIdentifier) /
               std::string(JournalStore::renamedFileName);
    }
    fs::path logFile() const { return m_root / ("program-" + std::to_string(m_launches) + ".log"); }

    // Writes the settings and the watched folder through the store, as adding the folder in the window would.
    void seedFolder(HistoryLimit historyLimit = Settings{}.historyLimit) {
        auto defaults = std::make_shared<UserDefaultsStorage>(
            configFolder() / std::string(Orrinel::bundleIdentifier) / "defaults.json");
        OrrinelStore store(defaults, "en");
        Settings settings = Settings::withLanguage("en");
        // Nothing of a test run goes to the analytics service, and no first-run window stands in the way.
        settings.telemetryEnabled = false;
        settings.automaticUpdates = false;
        settings.hasSeenFirstRunNotice = true;
        settings.historyLimit = historyLimit;
        store.setSettings(settings);
        LiveFolderAccess access;
        const auto folder =
            access.makeFolder(m_inbox, Date::fromUnix(static_cast<double>(::time(nullptr)) - 1));
        ASSERT_TRUE(folder);
        ASSERT_TRUE(store.addFolder(*folder));
    }

    // With a file-size limit, every write of the program past that many bytes into a file fails as on a full
    // disk (and does not end it).
    void launch(std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        ++m_launches;
        m_program = std::make_unique<QProcess>();
        if (fileSizeLimit) {
            m_program->setChildProcessModifier([limit = *fileSizeLimit] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit size{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &size);
            });
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* outside :
             {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP"}) {
            environment.remove(outside);
        }
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", QString::fromStdString(m_root / "home"));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_root / "runtime"));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(configFolder()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dataFolder()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString(m_root.makeFolder("cache")));
        environment.insert("TZ", "UTC");
        environment.insert("LANG", "C.UTF-8");
        environment.insert("LANGUAGE", "en");
        m_program->setProcessEnvironment(environment);
        m_program->setProcessChannelMode(QProcess::MergedChannels);
        m_program->setStandardOutputFile(QString::fromStdString(logFile().string()));
        m_program->start(ORRINEL_PROGRAM, {"-OrrinelLiveProbe"});
        ASSERT_TRUE(m_program->waitForStarted(10000));
        ASSERT_TRUE(waitUntilListening()) << readText(logFile());
    }

    std::string probePath() const {
        return m_root / ("runtime/" + std::string(Orrinel::bundleIdentifier) + "/uitest-probe");
    }

    // The program is up once something accepts connections on its single-instance socket.
    bool waitUntilListening() const {
        const std::string socket =
            m_root / ("runtime/" + std::string(Orrinel::bundleIdentifier) + "/instance");
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QLocalSocket probe;
            probe.connectToServer(QString::fromStdString(socket));
            if (probe.waitForConnected(200)) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // Quits as a logout does.
    void terminate() {
        ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
        ASSERT_TRUE(m_program->waitForFinished(30000));
        EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program->exitCode(), 0) << readText(logFile());
    }

    std::optional<RenameJournal> journalOnDisk() const {
        if (!fs::exists(journalFile())) {
            return std::nullopt;
        }
        return RenameJournal::fromJsonText(readText(journalFile()));
    }

    // Copies a staged file into the watched folder, as a browser or a file manager would write it.
    fs::path drop(const fs::path& staged) const {
        const fs::path target = fs::path(m_inbox) / staged.filename();
        fs::copy_file(staged, target);
        return target;
    }

    // Waits until the folder holds the name and not the old one.
    bool waitForRename(const std::string& from, const std::string& to, std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!fs::exists(fs::path(m_inbox) / from) && fs::exists(fs::path(m_inbox) / to)) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // As `cat new > file` writes it: the same file, emptied and filled anew.
    static void writeOverInPlace(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Waits until the file dropped as `from` carries its planned name, and checks that it holds `bytes`.
    void expectNamedHolding(const std::string& from, const std::string& to, const std::string& bytes) const {
        EXPECT_TRUE(waitForRename(from, to, 90s))
            << "the folder holds " << ::testing::PrintToString(inboxNames()) << "\n"
            << readText(logFile());
        EXPECT_EQ(testing::readFile(fs::path(m_inbox) / to), bytes);
    }

    std::vector<std::string> inboxNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_inbox)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder m_root;
    std::string m_inbox;
    std::string m_staging;
    std::unique_ptr<QCoreApplication> m_core;
    std::unique_ptr<QProcess> m_program;
    int m_launches = 0;
};

// A page of text drawn as a picture, the way a scanner writes it.
PdfWriter scannedPdf(const fs::path& scratch, const std::vector<std::string>& lines) {
    PdfWriter source;
    source.addTextPage(lines);
    source.write(scratch);
    auto picture = PdfDocument::open(scratch).value().renderPage(0, 1240, 1754); // 150 dots per inch
    PdfWriter scan;
    scan.addPicturePage(picture.value());
    fs::remove(scratch);
    return scan;
}

// The model banner's title when no model server answers.
const std::string modelOffTitle =
    std::string(ModelAvailability(ModelAvailability::appleIntelligenceOff).title("en").value());

// Whether any model server already answers at the usual addresses; a run cannot then choose its own.
std::optional<std::string> serverAlreadyRunning() {
    const ModelServerStatus found = discoverModelServer(defaultModelServers(), 1s);
    if (found.state == ModelServerStatus::State::noServer) {
        return std::nullopt;
    }
    return found.baseUrl;
}

// A PDF whose reading takes many seconds: its one page is ten million drawing steps that draw nothing, packed
// into a few dozen kilobytes. Its title and date are read first, as a whole document's are.
std::string slowPdf(const std::string& title) {
    std::string steps;
    steps.reserve(40'000'000);
    for (int step = 0; step < 10'000'000; ++step) {
        steps += "q Q\n";
    }
    // qCompress writes the length in four bytes, then the zlib stream that a PDF's Flate filter reads.
    const QByteArray packed = qCompress(QByteArray::fromStdString(steps), 9).mid(4);
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" +
            packed.toStdString() + "\nendstream",
        "<< /Title (" + title + ") /CreationDate (D:20260131093000Z) >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t at = 0; at < objects.size(); ++at) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(at + 1) + " 0 obj\n" + objects[at] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

// Whether any process (the program or one of its readers) holds the file open.
bool isOpenAnywhere(const fs::path& file) {
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid.front()))) {
            continue;
        }
        std::error_code unreadable;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            if (fs::read_symlink(fd.path(), gone) == file) {
                return true;
            }
        }
    }
    return false;
}

bool waitUntilOpen(const fs::path& file, std::chrono::seconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
        if (isOpenAnywhere(file)) {
            return true;
        }
    }
    return false;
}

bool waitUntilClosed(const fs::path& file, std::chrono::seconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
        if (!isOpenAnywhere(file)) {
            return true;
        }
    }
    return false;
}

// A PDF named from its own title and date when no model answers.
PdfWriter titledPdf(const std::string& title, const std::string& line) {
    PdfWriter pdf;
    pdf.info = {{"Title", title}, {"CreationDate", "D:20260131093000Z"}};
    pdf.addTextPage({line});
    return pdf;
}

TEST_F(LiveRun, FilesDroppedIntoTheFolderAreRenamedAsPlannedAndTheHistoryOutlivesAQuit) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server already answers at " << *running;
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());

    // The text PDF, the scan and the slow download each have their answer; everything else gets empty fields.
    const fs::path script = m_root.file("answers.json");
    testing::writeFile(script, R"({"answers": [
        {"when": "Stadtwerke Bern", "fields": {"title": "Rechnung", "sender": "Stadtwerke Bern",
            "subject": "Strom", "amount": "128.50", "date": "2026-07-14"}},
        {"when": "KELLER", "fields": {"title": "Behandlung", "sender": "Zahnarztpraxis Keller",
            "subject": "Zahnarzt", "amount": "", "date": ""}},
        {"when": "Helvetia", "fields": {"title": "Police", "sender": "Helvetia", "subject": "Hausrat",
            "amount": "", "date": ""}}]})");
    FakeServerProcess server(script, m_root.file("fake-model-server.out"));
    ASSERT_TRUE(server.url()) << readText(m_root.file("fake-model-server.out.err"));

    PdfWriter invoice;
    invoice.addTextPage({"Stadtwerke Bern", "", "Rechnung Nummer 4711", "Strom Juni 2026",
                         "Datum: 14.07.2026", "Total CHF 128.50"});
    invoice.write(fs::path(m_staging) / "download.pdf");
    scannedPdf(m_root.file("scratch.pdf"), {"ZAHNARZTPRAXIS KELLER", "", "Behandlung vom 2. März 2026"})
        .write(fs::path(m_staging) / "scan0001.pdf");
    PdfWriter policy;
    policy.addTextPage({"Helvetia Versicherungen", "", "Police Hausrat", "Gueltig ab 1. Januar 2026"});
    policy.write(fs::path(m_staging) / "attachment.pdf");
    const fs::path photo = fs::path(m_staging) / "IMG_2041.jpg";
    fs::copy_file(fs::path(ORRINEL_SOURCE_DIR) / "tests/data/photos/messi5.jpg", photo);
    testing::writeExif(
        photo, {{"Exif.Photo.DateTimeOriginal", "2026:05:09 17:45:00"}, {"Exif.Image.Model", "Pixel 7"}});

    struct Dropped {
        std::string from;
        Planned planned;
    };
    std::vector<Dropped> dropped;
    for (const char* name : {"download.pdf", "scan0001.pdf", "IMG_2041.jpg", "attachment.pdf"}) {
        SCOPED_TRACE(name);
        const auto planned = plannedName(fs::path(m_staging) / name, server.url());
        ASSERT_TRUE(planned);
        RecordProperty(name, planned->name + " (" + std::string(planned->basis.rawValue()) + ")");
        dropped.push_back({name, *planned});
    }
    // The documents are named from the model's answers: the expected names are the server's fields at work,
    // not whatever the file names gave.
    EXPECT_EQ(dropped[0].planned.basis, NamingBasis::model);
    EXPECT_NE(dropped[0].planned.name.find("Stadtwerke Bern"), std::string::npos) << dropped[0].planned.name;
    EXPECT_EQ(dropped[1].planned.basis, NamingBasis::model);
    EXPECT_NE(dropped[1].planned.name.find("Keller"), std::string::npos) << dropped[1].planned.name;
    EXPECT_EQ(dropped[3].planned.basis, NamingBasis::model);
    const std::size_t chatsBefore = server.chats().size();

    ASSERT_NO_FATAL_FAILURE(launch());

    // The slow download arrives in parts, one every 1.5 seconds: less than the settle interval apart.
    const std::string slowBytes = testing::readFile(fs::path(m_staging) / "attachment.pdf");
    const fs::path slow = fs::path(m_inbox) / "attachment.pdf";
    const std::size_t parts = 6;
    {
        std::ofstream out(slow, std::ios::binary);
        out.write(slowBytes.data(), static_cast<std::streamsize>(slowBytes.size() / parts));
    }
    drop(fs::path(m_staging) / "download.pdf");
    drop(fs::path(m_staging) / "scan0001.pdf");
    drop(fs::path(m_staging) / "IMG_2041.jpg");
    for (std::size_t part = 1; part < parts; ++part) {
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(fs::exists(slow)) << "renamed while still being written, before part " << part;
        const std::size_t from = slowBytes.size() * part / parts;
        const std::size_t to = slowBytes.size() * (part + 1) / parts;
        std::ofstream out(slow, std::ios::binary | std::ios::app);
        out.write(slowBytes.data() + from, static_cast<std::streamsize>(to - from));
    }

    for (const Dropped& file : dropped) {
        SCOPED_TRACE(file.from);
        EXPECT_TRUE(waitForRename(file.from, file.planned.name, 90s))
            << "expected " << file.planned.name << "; the folder holds "
            << ::testing::PrintToString(inboxNames()) << "\n"
            << readText(logFile());
    }
    EXPECT_EQ(testing::readFile(fs::path(m_inbox) / dropped[3].planned.name), slowBytes);
    // The program asked the server about each file it read.
    EXPECT_GE(server.chats().size(), chatsBefore + dropped.size());

    // Every rename is in the journal on disk, once.
    std::optional<RenameJournal> journal;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        journal = journalOnDisk();
        if (journal && journal->count() == dropped.size()) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->count(), dropped.size());
    for (const Dropped& file : dropped) {
        SCOPED_TRACE(file.from);
        const auto entry = std::ranges::find_if(
            journal->entries, [&](const JournalEntry& e) { return e.originalName == file.from; });
        ASSERT_NE(entry, journal->entries.end());
        EXPECT_EQ(entry->newName, file.planned.name);
        EXPECT_EQ(entry->basis, file.planned.basis);
        EXPECT_EQ(entry->undoState, UndoState::undoable);
    }

    // Undo from the History tab gives the text PDF its old name back; the journal on disk says so.
    std::vector<std::string> shownBefore;
    {
        WindowProbe window(probePath());
        ASSERT_TRUE(window.isConnected());
        // With the model answering, the Folders tab shows no model banner.
        EXPECT_FALSE(window.showsText(modelOffTitle));
        ASSERT_TRUE(window.showHistory());
        shownBefore = window.historyNames();
        const auto row = std::ranges::find(shownBefore, dropped[0].planned.name);
        ASSERT_NE(row, shownBefore.end()) << ::testing::PrintToString(shownBefore);
        const std::string index = std::to_string(row - shownBefore.begin());
        const json::Value clicked = window.ask({{"op", "click"}, {"name", "undo-" + index}});
        ASSERT_EQ(json::boolean(clicked, "ok"), true) << clicked.dump();
        EXPECT_TRUE(waitForRename(dropped[0].planned.name, dropped[0].from, 30s))
            << ::testing::PrintToString(inboxNames());
        // The row now offers Redo.
        bool offersRedo = false;
        for (int attempt = 0; attempt < 100 && !offersRedo; ++attempt) {
            offersRedo = window.visibleWidgets().contains("redo-" + index);
            QThread::msleep(100);
        }
        EXPECT_TRUE(offersRedo);
    }
    const auto isUndone = [&](const RenameJournal& j) {
        const auto entry = std::ranges::find_if(
            j.entries, [&](const JournalEntry& e) { return e.originalName == dropped[0].from; });
        return entry != j.entries.end() && entry->undoState == UndoState::undone;
    };
    std::optional<RenameJournal> undone;
    for (const auto until = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < until;) {
        undone = journalOnDisk();
        if (undone && isUndone(*undone)) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(undone);
    ASSERT_TRUE(isUndone(*undone));
    ASSERT_EQ(undone->count(), dropped.size());

    // Quitting as a logout does leaves the journal on disk as it was.
    ASSERT_NO_FATAL_FAILURE(terminate());
    const auto afterQuit = journalOnDisk();
    ASSERT_TRUE(afterQuit);
    EXPECT_EQ(afterQuit->entries, undone->entries);

    // A second start shows the same history, and neither renames again the files it renamed nor the one the
    // user undid.
    const auto namesBefore = inboxNames();
    ASSERT_NO_FATAL_FAILURE(launch());
    {
        WindowProbe window(probePath());
        ASSERT_TRUE(window.isConnected());
        ASSERT_TRUE(window.showHistory());
        std::vector<std::string> shown;
        for (int attempt = 0; attempt < 100 && shown.size() != dropped.size(); ++attempt) {
            shown = window.historyNames();
            QThread::msleep(100);
        }
        EXPECT_EQ(shown, shownBefore);
    }
    std::this_thread::sleep_for(8s);
    EXPECT_EQ(inboxNames(), namesBefore);
    const auto afterRestart = journalOnDisk();
    ASSERT_TRUE(afterRestart);
    EXPECT_EQ(afterRestart->entries, undone->entries);
    ASSERT_NO_FATAL_FAILURE(terminate());
}

TEST_F(LiveRun, WithoutAModelServerTheBannerShowsAndPdfsAreNamedFromTheirMetadata) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server answers at " << *running << "; this run needs none";
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());

    PdfWriter certificate;
    certificate.info = {{"Title", "Lohnausweis 2025"}, {"CreationDate", "D:20260131093000Z"}};
    certificate.addTextPage({"Lohnausweis", "Arbeitgeber: Muster AG"});
    const fs::path staged = fs::path(m_staging) / "download (3).pdf";
    certificate.write(staged);
    const auto planned = plannedName(staged, std::nullopt);
    ASSERT_TRUE(planned);
    RecordProperty(staged.filename().string(), planned->name);
    EXPECT_EQ(planned->basis, NamingBasis::metadata);
    EXPECT_NE(planned->name.find("Lohnausweis"), std::string::npos) << planned->name;

    ASSERT_NO_FATAL_FAILURE(launch());
    drop(staged);
    EXPECT_TRUE(waitForRename(staged.filename().string(), planned->name, 90s))
        << "expected " << planned->name << "; the folder holds " << ::testing::PrintToString(inboxNames())
        << "\n"
        << readText(logFile());

    // The Folders tab shows the model banner; the log says the same where it goes to standard error.
    {
        WindowProbe window(probePath());
        ASSERT_TRUE(window.isConnected());
        bool shown = false;
        for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
            shown = window.showsText(modelOffTitle);
            QThread::msleep(100);
        }
        EXPECT_TRUE(shown);
    }
    if (!platform::journalIsAvailable()) {
        EXPECT_NE(readText(logFile()).find("language model availability: appleIntelligenceOff; banner: " +
                                           std::string(modelOffTitle)),
                  std::string::npos)
            << readText(logFile());
    }
    ASSERT_NO_FATAL_FAILURE(terminate());
    const auto journal = journalOnDisk();
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->count(), 1u);
    EXPECT_EQ(journal->entries[0].newName, planned->name);
    EXPECT_EQ(journal->entries[0].basis, NamingBasis::metadata);
}

// A logout while the program waits on the model for one file, after it renamed another: the program ends
// within the quit bound, and what is on disk afterwards agrees with the journal: every file that carries a
// new name has its entry, and the record of renamed files knows it. The file whose answer was pending is not
// named from its own title instead: it keeps its name, unrecorded, and the next start gives it the model's.
TEST_F(LiveRun, ASigtermWhileAFileWaitsForTheModelEndsInTimeWithEveryRenameStored) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server already answers at " << *running;
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());

    // Both answers wait for their release file: whichever file the program reads first is let through, and
    // the other keeps the drain waiting.
    struct Document {
        std::string fileName;
        std::string sender;
        fs::path release;
    };
    const std::vector<Document> documents = {
        {"statement.pdf", "Papeterie Alpha", m_root / "release-alpha"},
        {"reminder.pdf", "Garage Bravo", m_root / "release-bravo"},
    };
    json::OrderedValue answers = json::OrderedValue::array();
    for (const Document& document : documents) {
        answers.push_back({{"when", document.sender},
                           {"fields",
                            {{"title", "Rechnung"},
                             {"sender", document.sender},
                             {"subject", "Material"},
                             {"amount", ""},
                             {"date", ""}}},
                           {"holdUntil", document.release.string()}});
        // With a title and a date of its own, a file named without the model's answer is still renamed.
        PdfWriter pdf;
        pdf.info = {{"Title", "Rechnung " + document.sender}, {"CreationDate", "D:20261015093000Z"}};
        pdf.addTextPage({document.sender, "", "Rechnung Nummer 17", "Material Oktober 2026"});
        pdf.write(fs::path(m_staging) / document.fileName);
    }
    const fs::path script = m_root.file("answers.json");
    testing::writeFile(script, json::OrderedValue{{"answers", answers}}.dump());
    FakeServerProcess server(script, m_root.file("fake-model-server.out"));
    ASSERT_TRUE(server.url()) << readText(m_root.file("fake-model-server.out.err"));

    ASSERT_NO_FATAL_FAILURE(launch());
    for (const Document& document : documents) {
        drop(fs::path(m_staging) / document.fileName);
    }
    const auto documentOf = [&](const std::string& sender) {
        return std::ranges::find(documents, sender, &Document::sender);
    };
    const auto waitFor = [](const std::function<bool()>& condition, std::chrono::seconds limit) {
        for (const auto until = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
            if (condition()) {
                return true;
            }
        }
        return condition();
    };

    // The first file the program asks about is let through and renamed; its entry is on disk.
    ASSERT_TRUE(waitFor([&] { return !server.held().empty(); }, 60s)) << readText(logFile());
    const auto first = documentOf(server.held().front());
    ASSERT_NE(first, documents.end()) << server.held().front();
    testing::writeFile(first->release, "");
    const auto entryFor = [](const RenameJournal& journal, const std::string& originalName) {
        return std::ranges::find(journal.entries, originalName, &JournalEntry::originalName);
    };
    ASSERT_TRUE(waitFor(
        [&] {
            const auto journal = journalOnDisk();
            return journal && entryFor(*journal, first->fileName) != journal->entries.end();
        },
        60s))
        << readText(logFile());

    // The second waits for its answer, which never comes: the logout arrives meanwhile.
    ASSERT_TRUE(waitFor([&] { return server.held().size() == 2; }, 60s)) << readText(logFile());
    const auto second = documentOf(server.held().back());
    ASSERT_NE(second, documents.end());
    ASSERT_NE(second, first);
    const auto terminated = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
    const auto margin = 10s;
    ASSERT_TRUE(m_program->waitForFinished(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(AppModel::quitBound + margin).count())))
        << readText(logFile());
    const auto took = std::chrono::steady_clock::now() - terminated;
    RecordProperty("quit took ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, AppModel::quitBound + margin);
    // Only a model answer was pending, and a quit does not wait for one: nowhere near the bound.
    EXPECT_LT(took, 5s);
    EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program->exitCode(), 0) << readText(logFile());
    // The program asked the model about the second file but never had its answer.
    EXPECT_EQ(std::ranges::count(server.chats(), second->sender), 0);

    const auto journal = journalOnDisk();
    ASSERT_TRUE(journal) << readText(logFile());
    const auto renamed = RenamedFiles::fromJsonText(readText(renamedFile()));
    ASSERT_TRUE(renamed) << readText(renamedFile());
    ASSERT_NE(entryFor(*journal, first->fileName), journal->entries.end());
    // Each name in the folder is either one the files came with or one the journal gave; each entry names a
    // file in the folder with the entry's identity, and the record of renamed files holds that identity.
    const auto names = inboxNames();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const bool original = std::ranges::find(documents, name, &Document::fileName) != documents.end();
        const bool given =
            std::ranges::find(journal->entries, name, &JournalEntry::newName) != journal->entries.end();
        EXPECT_TRUE(original != given) << "in the folder: " << ::testing::PrintToString(names);
    }
    for (const JournalEntry& entry : journal->entries) {
        SCOPED_TRACE(entry.originalName + " -> " + entry.newName);
        const auto identity = LiveFileSystem::identity(fs::path(m_inbox) / entry.newName);
        ASSERT_TRUE(identity);
        EXPECT_EQ(*identity, entry.identity);
        EXPECT_TRUE(renamed->contains(entry.identity));
        EXPECT_FALSE(fs::exists(fs::path(m_inbox) / entry.originalName));
    }
    EXPECT_EQ(journal->count(), renamed->count());
    // The file whose answer was pending kept its name and is neither in the journal nor in the record.
    const fs::path heldFile = fs::path(m_inbox) / second->fileName;
    const auto held = entryFor(*journal, second->fileName);
    RecordProperty("file held at the logout",
                   second->fileName + (held == journal->entries.end()
                                           ? std::string(" kept its name")
                                           : " renamed from " + std::string(held->basis.rawValue())));
    EXPECT_TRUE(fs::exists(heldFile)) << "in the folder: " << ::testing::PrintToString(names);
    EXPECT_EQ(held, journal->entries.end());
    const auto heldIdentity = LiveFileSystem::identity(heldFile);
    ASSERT_TRUE(heldIdentity);
    EXPECT_FALSE(renamed->contains(*heldIdentity));
    EXPECT_EQ(journal->count(), 1u);

    // The next start, with the model now answering, gives it the model's name, once.
    testing::writeFile(second->release, "");
    const auto planned = plannedName(fs::path(m_staging) / second->fileName, server.url());
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->basis, NamingBasis::model);
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(waitForRename(second->fileName, planned->name, 90s))
        << "expected " << planned->name << "; the folder holds " << ::testing::PrintToString(inboxNames())
        << "\n"
        << readText(logFile());
    EXPECT_TRUE(waitFor(
        [&] {
            const auto saved = journalOnDisk();
            return saved && saved->count() == 2;
        },
        20s))
        << readText(journalFile());
    // A program just started may not yet have its handler of the logout in place.
    std::this_thread::sleep_for(2s);
    ASSERT_NO_FATAL_FAILURE(terminate());
    const auto after = journalOnDisk();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->count(), 2u) << readText(journalFile());
    const auto named = entryFor(*after, second->fileName);
    ASSERT_NE(named, after->entries.end());
    EXPECT_EQ(named->newName, planned->name);
    EXPECT_EQ(named->basis, NamingBasis::model);
    EXPECT_EQ(named->identity, *heldIdentity);
    const auto recorded = RenamedFiles::fromJsonText(readText(renamedFile()));
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(recorded->contains(*heldIdentity));
    const auto firstNamed = entryFor(*after, first->fileName);
    ASSERT_NE(firstNamed, after->entries.end());
    std::vector<std::string> given{firstNamed->newName, planned->name};
    std::sort(given.begin(), given.end());
    EXPECT_EQ(inboxNames(), given);
}

// Many documents for the kill runs. Each file's text holds every launch's word, and each launch's answers
// take their sender from its own word: whatever a launch answers is found in the file, and a file renamed a
// second time would carry another word.
class KilledRun : public LiveRun {
protected:
    static constexpr const char* launchWords[] = {"Alpha", "Bravo", "Charlie", "Delta",  "Echo", "Foxtrot",
                                                  "Golf",  "Hotel", "India",   "Juliet", "Kilo", "Lima"};

    static std::string label(int n) {
        char text[32];
        std::snprintf(text, sizeof text, "Dokument %03d", n);
        return text;
    }

    // Writes the documents into the watched folder and remembers each one's identity and first name.
    void makeDocuments(int count) {
        std::string words;
        for (const char* word : launchWords) {
            words += std::string(word) + " ";
        }
        for (int n = 0; n < count; ++n) {
            const std::string name = "scan" + std::to_string(n) + ".txt";
            const fs::path staged = fs::path(m_staging) / name;
            testing::writeFile(staged, words + "\n" + label(n) + " vom Oktober\nBetrag 17.00\n");
            const fs::path placed = fs::path(m_inbox) / name;
            fs::rename(staged, placed);
            const auto identity = LiveFileSystem::identity(placed);
            ASSERT_TRUE(identity);
            m_originals.emplace(*identity, name);
        }
    }

    // The model server of one launch: every document is named with that launch's word.
    std::unique_ptr<FakeServerProcess> serverFor(int launch, int count) {
        json::OrderedValue answers = json::OrderedValue::array();
        for (int n = 0; n < count; ++n) {
            answers.push_back({{"when", label(n) + " "},
                               {"fields",
                                {{"title", label(n)},
                                 {"sender", launchWords[launch % std::size(launchWords)]},
                                 {"subject", ""},
                                 {"amount", ""},
                                 {"date", ""}}}});
        }
        const fs::path script = m_root.file("answers-" + std::to_string(launch) + ".json");
        testing::writeFile(script, json::OrderedValue{{"answers", answers}}.dump());
        return std::make_unique<FakeServerProcess>(
            script, m_root.file("fake-model-server-" + std::to_string(launch) + ".out"));
    }

    int renamedOnDisk() const {
        int renamed = 0;
        for (const auto& entry : fs::directory_iterator(m_inbox)) {
            const auto identity = LiveFileSystem::identity(entry.path());
            if (identity && m_originals.contains(*identity) &&
                m_originals.at(*identity) != entry.path().filename().string()) {
                ++renamed;
            }
        }
        return renamed;
    }

    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
        for (const auto until = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (condition()) {
                return true;
            }
        }
        return condition();
    }

    void killNow() {
        ::kill(static_cast<pid_t>(m_program->processId()), SIGKILL);
        ASSERT_TRUE(m_program->waitForFinished(10000));
    }

    // The records of renames the write-ahead log holds now.
    int loggedRecords() const {
        const std::string log =
            readText(dataFolder() / std::string(Orrinel::bundleIdentifier) / "journal.log");
        int records = 0;
        for (std::size_t at = log.find("\"change\""); at != std::string::npos;
             at = log.find("\"change\"", at + 1)) {
            ++records;
        }
        return records;
    }

    // Entries of this run's documents in journal.json.
    int entriesOnDisk() const {
        const auto journal = journalOnDisk();
        return journal ? static_cast<int>(std::ranges::count_if(
                             journal->entries,
                             [&](const JournalEntry& entry) { return m_originals.contains(entry.identity); }))
                       : 0;
    }

    // What the folder and the saved history say together.
    struct Audit {
        int renamed = 0;      // files that no longer carry their first name
        int withoutEntry = 0; // of those, files no entry names
        int renamedTwice =
            0; // files with more than one entry, or an entry from a name that was not their first
        int entryWithoutRename = 0;
        int unrecorded = 0; // renamed files the record of renamed files does not hold
    };
    Audit audit() const {
        Audit audit;
        const auto journal = journalOnDisk();
        const auto recorded = RenamedFiles::fromJsonText(readText(renamedFile()));
        std::map<FileIdentity, std::vector<JournalEntry>> entries;
        if (journal) {
            for (const JournalEntry& entry : journal->entries) {
                entries[entry.identity].push_back(entry);
            }
        }
        for (const auto& item : fs::directory_iterator(m_inbox)) {
            const auto identity = LiveFileSystem::identity(item.path());
            if (!identity || !m_originals.contains(*identity)) {
                continue;
            }
            const std::string& original = m_originals.at(*identity);
            const auto& mine = entries[*identity];
            if (item.path().filename().string() == original) {
                audit.entryWithoutRename += mine.empty() ? 0 : 1;
                continue;
            }
            ++audit.renamed;
            if (mine.empty()) {
                ++audit.withoutEntry;
            } else if (mine.size() > 1 || mine.front().originalName != original ||
                       mine.front().newName != item.path().filename().string()) {
                ++audit.renamedTwice;
            }
            if (!recorded || !recorded->contains(*identity)) {
                ++audit.unrecorded;
            }
        }
        return audit;
    }

    std::map<FileIdentity, std::string> m_originals;
};

// kill -9 at ten random moments of a 400-file drain, each followed by a restart that goes on with the drain:
// no file carries a new name without its entry, and none is renamed twice.
TEST_F(KilledRun, KilledAtRandomMomentsOfADrainNoRenameIsLostOrMadeTwice) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server already answers at " << *running;
    }
    // Enough files that ten kills land inside the drain even when each one overshoots its count by the files
    // a fast drain renames between two looks at the folder.
    constexpr int documents = 400;
    constexpr int kills = 10;
    ASSERT_NO_FATAL_FAILURE(seedFolder(HistoryLimit::fiveHundred));
    ASSERT_NO_FATAL_FAILURE(makeDocuments(documents));
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::cout << "[ FIGURES  ] random seed " << seed << std::endl;

    int killed = 0;
    int lostWithoutTheLog = 0;
    for (int round = 0; round < kills; ++round) {
        const auto server = serverFor(round, documents);
        ASSERT_TRUE(server->url());
        const int before = renamedOnDisk();
        if (before == documents) {
            break;
        }
        ASSERT_NO_FATAL_FAILURE(launch());
        // Killed after a random number of this launch's renames, at a random moment of the next one: counted
        // in renames rather than in time, the kills land inside the drain however fast this machine drains.
        const int target = std::min(documents, before + std::uniform_int_distribution(1, 15)(random));
        ASSERT_TRUE(waitFor([&] { return renamedOnDisk() >= target; }, 60s)) << readText(logFile());
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, 40)(random)));
        ASSERT_NO_FATAL_FAILURE(killNow());
        ++killed;
        const int renamed = renamedOnDisk();
        const int saved = entriesOnDisk();
        lostWithoutTheLog += renamed - saved;
        std::cout << "[ FIGURES  ] kill " << killed << ": " << renamed << " renamed on disk, " << saved
                  << " entries in journal.json, " << loggedRecords() << " records in the log" << std::endl;
        EXPECT_LE(saved, renamed);
    }
    // The last start finishes the drain and quits as a logout does.
    const auto server = serverFor(kills, documents);
    ASSERT_TRUE(server->url());
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(waitFor([&] { return renamedOnDisk() == documents && entriesOnDisk() == documents; }, 120s))
        << renamedOnDisk() << " renamed, " << entriesOnDisk() << " entries\n"
        << readText(logFile());
    // A program just started may not yet have its handler of the logout in place.
    std::this_thread::sleep_for(2s);
    ASSERT_NO_FATAL_FAILURE(terminate());

    const Audit result = audit();
    std::cout << "[ FIGURES  ] " << killed << " kills; after the last start: " << result.renamed << " of "
              << documents << " renamed, " << result.withoutEntry << " renamed without an entry, "
              << result.renamedTwice << " renamed twice, " << result.unrecorded
              << " missing from renamed.json; renames the saved journal lacked at the kills: "
              << lostWithoutTheLog << std::endl;
    RecordProperty("kills", killed);
    RecordProperty("renamed without an entry", result.withoutEntry);
    RecordProperty("renamed twice", result.renamedTwice);
    EXPECT_EQ(killed, kills);
    EXPECT_EQ(result.renamed, documents);
    EXPECT_EQ(result.withoutEntry, 0);
    EXPECT_EQ(result.renamedTwice, 0);
    EXPECT_EQ(result.entryWithoutRename, 0);
    EXPECT_EQ(result.unrecorded, 0);
}

// The disk fills while files are renamed: the journal and the record of renamed files can no longer be
// written (a file-size limit makes every write past a few kilobytes fail as a full disk does). Renaming
// stops, the program is killed, space is freed, and the next start, whose model gives other answers, renames
// no file twice.
TEST_F(KilledRun, AFullDiskThenAKillLeavesNoFileRenamedTwice) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server already answers at " << *running;
    }
    constexpr int documents = 40;
    ASSERT_NO_FATAL_FAILURE(seedFolder(HistoryLimit::fiveHundred));
    ASSERT_NO_FATAL_FAILURE(makeDocuments(documents));
    // A long history of files renamed in earlier runs: neither it nor its record can be written again on this
    // disk.
    RenamedFiles earlier;
    RenameJournal history(HistoryLimit::fiveHundred, {});
    for (int n = 0; n < 300; ++n) {
        const FileIdentity identity{"earlier-" + std::to_string(n), "elsewhere"};
        earlier.insert(identity);
        if (n < 20) {
            history.record(JournalEntry{Uuid::random(), Uuid::random(), "old" + std::to_string(n) + ".txt",
                                        "Old " + std::to_string(n) + ".txt", Date{1000}, identity,
                                        FileKind::text, NamingBasis::model, 0.9});
        }
    }
    fs::create_directories(renamedFile().parent_path());
    testing::writeFile(renamedFile(), *earlier.toJsonText());
    testing::writeFile(journalFile(), *history.toJsonText());
    const auto savedOfOurs = [&] {
        const auto recorded = RenamedFiles::fromJsonText(readText(renamedFile()));
        int saved = 0;
        for (const auto& [identity, name] : m_originals) {
            saved += recorded && recorded->contains(identity) ? 1 : 0;
        }
        return saved;
    };
    {
        const auto server = serverFor(0, documents);
        ASSERT_TRUE(server->url());
        ASSERT_NO_FATAL_FAILURE(launch(rlim_t{4096}));
        ASSERT_TRUE(waitFor([&] { return renamedOnDisk() > 0; }, 60s));
        // Renaming stops once nothing more can be written: no rename for three seconds.
        bool stopped = false;
        for (const auto until = std::chrono::steady_clock::now() + 90s;
             !stopped && std::chrono::steady_clock::now() < until;) {
            const int before = renamedOnDisk();
            std::this_thread::sleep_for(3s);
            stopped = renamedOnDisk() == before;
        }
        ASSERT_TRUE(stopped);
        // The window says why renaming waits.
        WindowProbe window(probePath());
        ASSERT_TRUE(window.isConnected());
        EXPECT_TRUE(waitFor([&] { return window.showsText(Strings::pausedHistoryUnsaved("en")); }, 20s));
        ASSERT_NO_FATAL_FAILURE(killNow());
    }
    const int renamedAtKill = renamedOnDisk();
    const int savedAtKill = entriesOnDisk();
    const int recordedAtKill = savedOfOurs();
    std::cout << "[ FIGURES  ] full disk: " << renamedAtKill << " of " << documents
              << " renamed before renaming stopped; at the kill " << savedAtKill
              << " entries in journal.json, " << recordedAtKill << " of them in renamed.json, "
              << loggedRecords() << " records in the log" << std::endl;
    EXPECT_LT(renamedAtKill, documents) << "renaming went on with the disk full";
    EXPECT_EQ(savedAtKill, 0) << "the disk was not full enough to stop the journal's save";
    EXPECT_EQ(recordedAtKill, 0) << "the disk was not full enough to stop the record's save";

    // Space freed; other answers.
    const auto server = serverFor(1, documents);
    ASSERT_TRUE(server->url());
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(waitFor([&] { return renamedOnDisk() == documents && entriesOnDisk() == documents; }, 90s))
        << readText(logFile());
    ASSERT_NO_FATAL_FAILURE(terminate());
    const Audit result = audit();
    std::cout << "[ FIGURES  ] full disk, after the restart: " << result.renamed << " of " << documents
              << " renamed, " << result.withoutEntry << " without an entry, " << result.renamedTwice
              << " renamed twice" << std::endl;
    RecordProperty("renamed twice", result.renamedTwice);
    EXPECT_EQ(result.renamed, documents);
    EXPECT_EQ(result.withoutEntry, 0);
    EXPECT_EQ(result.renamedTwice, 0);
    EXPECT_EQ(result.unrecorded, 0);
}

// A logout while a slow file is being read: the program does not wait for the reading and ends within two
// seconds with its history saved; the file keeps its name and is read again at the next start.
TEST_F(LiveRun, ASigtermWhileAFileIsReadEndsAtOnceAndTheFileIsReadAgainAtTheNextStart) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server answers at " << *running << "; this run needs none";
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());
    const fs::path quick = fs::path(m_staging) / "download.pdf";
    titledPdf("Lohnausweis 2025", "Arbeitgeber: Muster AG").write(quick);
    const auto planned = plannedName(quick, std::nullopt);
    ASSERT_TRUE(planned);
    const fs::path slowStaged = fs::path(m_staging) / "slow.pdf";
    testing::writeFile(slowStaged, slowPdf("Langer Brief"));

    ASSERT_NO_FATAL_FAILURE(launch());
    drop(quick);
    ASSERT_TRUE(waitForRename("download.pdf", planned->name, 90s)) << readText(logFile());
    const fs::path slow = drop(slowStaged);
    ASSERT_TRUE(waitUntilOpen(slow, 60s)) << readText(logFile());
    std::this_thread::sleep_for(1s);

    const auto terminated = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
    ASSERT_TRUE(m_program->waitForFinished(30000)) << readText(logFile());
    const auto took = std::chrono::steady_clock::now() - terminated;
    RecordProperty("quit took ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, 2s);
    EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program->exitCode(), 0) << readText(logFile());
    // The reader is gone with the program, and the file was neither renamed nor recorded.
    EXPECT_TRUE(waitUntilClosed(slow, 5s));
    EXPECT_EQ(inboxNames(), (std::vector<std::string>{planned->name, "slow.pdf"}));
    const auto journal = journalOnDisk();
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->count(), 1u);
    EXPECT_EQ(journal->entries[0].newName, planned->name);

    // The next start takes the file in again; a logout then ends that reading too.
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(waitUntilOpen(slow, 60s)) << readText(logFile());
    ASSERT_NO_FATAL_FAILURE(terminate());
    EXPECT_EQ(inboxNames(), (std::vector<std::string>{planned->name, "slow.pdf"}));
    EXPECT_EQ(journalOnDisk()->entries, journal->entries);
}

// A run killed after many renames that it could not save left a log of 100 MB, which the next start takes
// seconds to read. A logout then still ends the program within two seconds, and the log keeps every
// record for the start after.
TEST_F(LiveRun, ASigtermWhileALongLogIsReadAtTheStartEndsInTimeAndKeepsEveryRecord) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server answers at " << *running << "; this run needs none";
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());
    // A thousand renames of as many files, the pattern written again for more files under new numbers until
    // the log is that long: what takes the time is reading the records, not what they say.
    constexpr std::size_t logBytes = 100 * 1024 * 1024;
    const std::string placeholder = "h1-############";
    // Each line, cut where its number and its file's identity go.
    std::vector<std::vector<std::string>> pieces;
    for (int n = 1; n <= 1000; ++n) {
        const std::string from = "Scan_" + std::to_string(n) + ".pdf";
        const std::string to = "Acme Invoice " + std::to_string(n) + ".pdf";
        const FileIdentity identity{placeholder, "6f1c2a4e-93b1-4d0e-a0a5-2f6b8c1d9e37"};
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.originalName = from;
        entry.newName = to;
        entry.at = Date{800000000.0 + n};
        entry.identity = identity;
        entry.kind = FileKind::pdf;
        entry.basis = NamingBasis::model;
        entry.confidence = 0.9;
        std::string line = *WriteAheadLog::intentLine(
            1, WriteAheadLog::Intent{WriteAheadLog::Change::rename, fs::path(m_inbox) / from,
                                     fs::path(m_inbox) / to, identity, entry});
        const std::string numbered = R"({"n":1,)";
        ASSERT_TRUE(line.starts_with(numbered)) << line;
        line.erase(0, numbered.size());
        std::vector<std::string> cut;
        for (std::size_t at = line.find(placeholder); at != std::string::npos; at = line.find(placeholder)) {
            cut.push_back(line.substr(0, at));
            line.erase(0, at + placeholder.size());
        }
        ASSERT_EQ(cut.size(), 2u) << "the identity and the entry's";
        cut.push_back(line);
        pieces.push_back(std::move(cut));
    }
    std::string text;
    text.reserve(logBytes + 1024);
    for (std::size_t n = 1; text.size() < logBytes; ++n) {
        const auto& cut = pieces[n % pieces.size()];
        const std::string identity = fmt::format("h1-{:012}", n);
        text += R"({"n":)" + std::to_string(n) + "," + cut[0] + identity + cut[1] + identity + cut[2];
    }
    const fs::path log = journalFile().parent_path() / std::string(WriteAheadLog::fileName);
    fs::create_directories(log.parent_path());
    testing::writeFile(log, text);
    RecordProperty("log MB", static_cast<int>(text.size() / (1024 * 1024)));

    ASSERT_NO_FATAL_FAILURE(launch());
    // An answer of the probe says the event loop runs, so that SIGTERM is caught; the log is read from then
    // on.
    {
        WindowProbe window(probePath());
        ASSERT_TRUE(window.isConnected());
        ASSERT_TRUE(json::field(window.ask({{"op", "windows"}}), "windows")) << readText(logFile());
    }
    const auto terminated = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
    ASSERT_TRUE(m_program->waitForFinished(60000)) << readText(logFile());
    const auto took = std::chrono::steady_clock::now() - terminated;
    RecordProperty("quit took ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, 2s) << readText(logFile());
    EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program->exitCode(), 0) << readText(logFile());
    // Nothing was decided, so nothing was forgotten or saved.
    EXPECT_TRUE(testing::readFile(log) == text) << "the log changed";
    const auto journal = journalOnDisk();
    EXPECT_TRUE(!journal || journal->isEmpty());
}

// A file written over in place (the same file) while it is read is not named from what was read: it is left
// alone, and its own events have it read again and named from what it holds now.
TEST_F(LiveRun, AFileWrittenOverInPlaceWhileReadIsNamedFromWhatItHoldsNow) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server answers at " << *running << "; this run needs none";
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());
    const fs::path next = fs::path(m_staging) / "letter.pdf";
    titledPdf("Mietvertrag Altstadt", "Vermieterin: Muster AG").write(next);
    const auto planned = plannedName(next, std::nullopt);
    ASSERT_TRUE(planned);
    const std::string nextBytes = testing::readFile(next);

    ASSERT_NO_FATAL_FAILURE(launch());
    const fs::path letter = fs::path(m_inbox) / "letter.pdf";
    testing::writeFile(letter, slowPdf("Alter Brief"));
    const auto identity = LiveFileSystem::identity(letter);
    ASSERT_TRUE(identity);
    ASSERT_TRUE(waitUntilOpen(letter, 60s)) << readText(logFile());
    std::this_thread::sleep_for(1s);
    writeOverInPlace(letter, nextBytes);
    ASSERT_EQ(LiveFileSystem::identity(letter), identity);

    expectNamedHolding("letter.pdf", planned->name, nextBytes);
    ASSERT_NO_FATAL_FAILURE(terminate());
    const auto journal = journalOnDisk();
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->count(), 1u) << readText(journalFile());
    EXPECT_EQ(journal->entries[0].originalName, "letter.pdf");
    EXPECT_EQ(journal->entries[0].newName, planned->name);
    EXPECT_EQ(journal->entries[0].identity, *identity);
}

// The same for a file read ahead of its turn, while the file before it is named: what was read ahead is not
// used for what the file holds now.
TEST_F(LiveRun, AFileWrittenOverWhileReadAheadOfItsTurnIsNamedFromWhatItHoldsNow) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server answers at " << *running << "; this run needs none";
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());
    const fs::path warm = fs::path(m_staging) / "0 download.pdf";
    titledPdf("Lohnausweis 2025", "Arbeitgeber: Muster AG").write(warm);
    const fs::path quick = fs::path(m_staging) / "a receipt.pdf";
    titledPdf("Quittung Velohaus", "Velohaus Bern").write(quick);
    const auto plannedQuick = plannedName(quick, std::nullopt);
    // Under the letter's own name, which its new name keeps a word of.
    const fs::path next = fs::path(m_root.makeFolder("next")) / "b letter.pdf";
    titledPdf("Mietvertrag Altstadt", "Vermieterin: Muster AG").write(next);
    const auto plannedLetter = plannedName(next, std::nullopt);
    ASSERT_TRUE(plannedQuick && plannedLetter);
    const std::string nextBytes = testing::readFile(next);
    const fs::path slowStaged = fs::path(m_staging) / "b letter.pdf";
    testing::writeFile(slowStaged, slowPdf("Alter Brief"));

    ASSERT_NO_FATAL_FAILURE(launch());
    // The first change after a quiet spell is announced alone and at once; the two files after it arrive
    // together a second later, the quick one first, so that the letter is read while the receipt is named.
    drop(warm);
    std::this_thread::sleep_for(300ms);
    drop(quick);
    const fs::path letter = drop(slowStaged);
    const auto identity = LiveFileSystem::identity(letter);
    ASSERT_TRUE(identity);
    ASSERT_TRUE(waitUntilOpen(letter, 60s)) << readText(logFile());
    std::this_thread::sleep_for(1s);
    writeOverInPlace(letter, nextBytes);

    EXPECT_TRUE(waitForRename("a receipt.pdf", plannedQuick->name, 90s)) << readText(logFile());
    expectNamedHolding("b letter.pdf", plannedLetter->name, nextBytes);
    ASSERT_NO_FATAL_FAILURE(terminate());
    const auto journal = journalOnDisk();
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->count(), 3u) << readText(journalFile());
    std::vector<std::string> originals;
    for (const JournalEntry& entry : journal->entries) {
        originals.push_back(entry.originalName);
        if (entry.originalName == "b letter.pdf") {
            EXPECT_EQ(entry.newName, plannedLetter->name);
            EXPECT_EQ(entry.identity, *identity);
        }
    }
    std::sort(originals.begin(), originals.end());
    EXPECT_EQ(originals, (std::vector<std::string>{"0 download.pdf", "a receipt.pdf", "b letter.pdf"}));
}

// The names of the files that a watch of IN_OPEN and IN_ACCESS saw opened or read so far.
std::vector<std::string> filesTouched(int watch) {
    std::vector<std::string> touched;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && !(event->mask & IN_ISDIR)) {
                touched.emplace_back(event->name);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return touched;
}

// The watched folder swapped for a link to another folder while files wait in it: the folder shows as lost,
// the log says so once, and no file of the other folder is opened, let alone read or renamed.
TEST_F(LiveRun, AWatchedFolderSwappedForALinkIsLostWithoutAFileOfTheOtherFolderRead) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server answers at " << *running << "; this run needs none";
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());
    const fs::path quick = fs::path(m_staging) / "download.pdf";
    titledPdf("Lohnausweis 2025", "Arbeitgeber: Muster AG").write(quick);
    const auto planned = plannedName(quick, std::nullopt);
    ASSERT_TRUE(planned);
    // a.pdf reads slowly and holds the reader while b.pdf and c.pdf wait behind it.
    const std::vector<std::string> names = {"a.pdf", "b.pdf", "c.pdf"};
    const fs::path other = m_root.makeFolder("other");
    for (const std::string& name : names) {
        titledPdf("Inbox " + name, "mine").write(fs::path(m_staging) / name);
        titledPdf("Geheim " + name, "someone else's").write(other / name);
    }
    testing::writeFile(fs::path(m_staging) / "a.pdf", slowPdf("Langer Brief"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, other.c_str(), IN_OPEN | IN_ACCESS), 0);

    ASSERT_NO_FATAL_FAILURE(launch());
    drop(quick);
    ASSERT_TRUE(waitForRename("download.pdf", planned->name, 90s)) << readText(logFile());
    // The three settle together and are queued; while the first is read, the folder is swapped.
    for (const std::string& name : names) {
        drop(fs::path(m_staging) / name);
    }
    ASSERT_TRUE(waitUntilOpen(fs::path(m_inbox) / "a.pdf", 60s)) << readText(logFile());
    std::this_thread::sleep_for(1s);
    const fs::path moved = m_root / "home/Inbox.moved";
    fs::rename(m_inbox, moved);
    fs::create_directory_symlink(other, m_inbox);

    const std::string lost = Strings::lostAccessTo("Inbox", "en");
    {
        WindowProbe window(probePath());
        ASSERT_TRUE(window.isConnected());
        bool shown = false;
        for (int attempt = 0; attempt < 600 && !shown; ++attempt) {
            shown = window.showsText(lost);
            QThread::msleep(100);
        }
        EXPECT_TRUE(shown) << readText(logFile());
    }
    // The files waiting behind the slow one come up right after it; each is refused before it is opened.
    std::this_thread::sleep_for(2s);
    ASSERT_NO_FATAL_FAILURE(terminate());

    const std::vector<std::string> opened = filesTouched(watch);
    ::close(watch);
    EXPECT_TRUE(opened.empty()) << "opened in the other folder: " << ::testing::PrintToString(opened);
    for (const std::string& name : names) {
        EXPECT_TRUE(fs::exists(other / name)) << name;
        EXPECT_TRUE(fs::exists(moved / name)) << name;
    }

    const auto journal = journalOnDisk();
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->count(), 1u);
    EXPECT_EQ(journal->entries[0].newName, planned->name);
    if (!platform::journalIsAvailable()) {
        const std::string said = readText(logFile());
        std::size_t lines = 0;
        for (std::size_t at = said.find(" lost: "); at != std::string::npos;
             at = said.find(" lost: ", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, 1u) << said;
    }
}

// The same while a photo waits for its caption: the caption model is being loaded (the model server holds its
// first answer) when the folder is swapped for a link to a folder with a photo of the same name. The photo's
// digest and the picture the caption model is sent are read from the photo that was opened: nothing of the
// other folder is opened, and the photo is not renamed.
TEST_F(LiveRun, AWatchedFolderSwappedForALinkWhileAPhotoWaitsForItsCaptionHasNothingOfTheOtherFolderRead) {
    if (const auto running = serverAlreadyRunning()) {
        GTEST_SKIP() << "a model server answers at " << *running << "; this run needs its own";
    }
    ASSERT_NO_FATAL_FAILURE(seedFolder());
    // Captions on, with the caption model downloaded: the model server plays the local vision model.
    {
        OrrinelStore store(std::make_shared<UserDefaultsStorage>(
                               configFolder() / std::string(Orrinel::bundleIdentifier) / "defaults.json"),
                           "en");
        Settings settings = store.settings();
        settings.describesPhotos = true;
        store.setSettings(settings);
        const fs::path model = ModelDownloader::modelDirectory(
            dataFolder() / std::string(Orrinel::bundleIdentifier), VLMModelCatalog::photoModel());
        testing::writeVisionModelFolder(model);
        testing::writeFile(model / "manifest.json", R"({"revision":")" +
                                                        VLMModelCatalog::photoModel().revision +
                                                        R"(","verified":[],"ready":true})");
        // Else the program would set out to download it.
        ASSERT_TRUE(ModelDownloader::isReady(model, VLMModelCatalog::photoModel()));
    }
    const fs::path release = m_root / "release-caption-model";
    const fs::path script = m_root.file("answers.json");
    testing::writeFile(
        script,
        json::OrderedValue{
            {"answers",
             {{{"when", "What is this?"}, {"fields", {{"title", ""}}}, {"holdUntil", release.string()}},
              {{"when", "Describe what is happening"}, {"fields", {{"title", "A dog on a beach"}}}}}}}
            .dump());
    FakeServerProcess server(script, m_root.file("fake-model-server.out"));
    ASSERT_TRUE(server.url()) << readText(m_root.file("fake-model-server.out.err"));

    const fs::path photo = fs::path(m_staging) / "IMG_2041.jpg";
    fs::copy_file(fs::path(ORRINEL_SOURCE_DIR) / "tests/data/photos/messi5.jpg", photo);
    testing::writeExif(
        photo, {{"Exif.Photo.DateTimeOriginal", "2026:05:09 17:45:00"}, {"Exif.Image.Model", "Pixel 7"}});
    const fs::path other = m_root.makeFolder("other");
    fs::copy_file(photo, other / "IMG_2041.jpg");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, other.c_str(), IN_OPEN | IN_ACCESS), 0);

    ASSERT_NO_FATAL_FAILURE(launch());
    drop(photo);
    // The caption model's first answer is held: the photo waits for its caption.
    for (const auto until = std::chrono::steady_clock::now() + 60s;
         server.held().empty() && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(server.held().empty()) << readText(logFile());
    const fs::path moved = m_root / "home/Inbox.moved";
    fs::rename(m_inbox, moved);
    fs::create_directory_symlink(other, m_inbox);
    testing::writeFile(release, "");

    // The caption comes; the rename then finds the folder swapped.
    const std::string lost = Strings::lostAccessTo("Inbox", "en");
    {
        WindowProbe window(probePath());
        ASSERT_TRUE(window.isConnected());
        bool shown = false;
        for (int attempt = 0; attempt < 600 && !shown; ++attempt) {
            shown = window.showsText(lost);
            QThread::msleep(100);
        }
        EXPECT_TRUE(shown) << readText(logFile());
    }
    EXPECT_EQ(std::ranges::count(server.chats(), "Describe what is happening"), 1)
        << ::testing::PrintToString(server.chats());
    ASSERT_NO_FATAL_FAILURE(terminate());

    const std::vector<std::string> opened = filesTouched(watch);
    ::close(watch);
    EXPECT_TRUE(opened.empty()) << "opened in the other folder: " << ::testing::PrintToString(opened);
    EXPECT_TRUE(fs::exists(moved / "IMG_2041.jpg"));
    EXPECT_TRUE(fs::exists(other / "IMG_2041.jpg"));
    const auto journal = journalOnDisk();
    EXPECT_TRUE(!journal || journal->count() == 0u) << readText(journalFile());
}

} // namespace
} // namespace orrinel

int main(int argc, char** argv) {
    // Before anything starts a thread: a process with more than one cannot have a user namespace made.
    orrinel::ownNetwork = orrinel::testing::enterPrivateLoopback();
    if (orrinel::ownNetwork.entered) {
        std::printf("live runs in a network namespace of their own\n");
    } else {
        std::printf("live runs on the machine's network: %s\n", orrinel::ownNetwork.whyNot.c_str());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
