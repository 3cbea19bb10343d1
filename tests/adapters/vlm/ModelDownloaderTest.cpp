#include "adapters/vlm/ModelDownloader.h"

#include "core/foundation/Json.h"
#include "platform/digest/Sha1.h"
#include "platform/digest/Sha256.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <unistd.h>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::TemporaryFolder;

constexpr std::size_t MiB = 1 << 20;

std::string bytesOf(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A model hub on 127.0.0.1 serving a small model and its listing; each file can be made to misbehave, and the
// listing to say something else than the truth.
class FakeHub {
public:
    enum class Storage { blob, lfs }; // how the repository holds a file, which decides its published digest
    enum class Behaviour {
        normal,       // 206 for a range, else 200
        ignoresRange, // always the whole file with 200
        refusesRange, // 416 for any range
        dropsAfter,   // the connection ends after `limit` bytes of the answer
        stallsAfter,  // `limit` bytes, then nothing until the hub is released
        trickles,     // the answer in small pieces, one every 300 ms
        damaged,      // other bytes of the same length
        missing,      // 404
    };
    struct Request {
        std::string name;
        std::string range;
    };

    FakeHub() {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        };
        m_server.get(R"(/test/tiny-model/resolve/.*)", handler);
        m_server.get(R"(/api/models/test/tiny-model/tree/0123abcd)",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         serveListing(request, response);
                     });
        m_server.get(R"(/moved/.*)", [](const httplib::Request& request, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", request.target.substr(std::string("/moved").size()));
        });
    }
    ~FakeHub() { release(); }

    void add(std::string name, std::string content, Storage storage = Storage::blob) {
        std::lock_guard lock(m_mutex);
        m_catalog.files.push_back({name, static_cast<int64_t>(content.size())});
        m_published[name] = trueEntry(name, content, storage);
        m_content[name] = std::move(content);
    }
    // The listing's entry for a file as the hub would publish it.
    json::Value entry(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        return m_published.at(name);
    }
    // Lists the file with this entry from now on; none leaves it out.
    void publish(const std::string& name, std::optional<json::Value> entry) {
        std::lock_guard lock(m_mutex);
        if (entry) {
            m_published[name] = std::move(*entry);
        } else {
            m_published.erase(name);
        }
    }
    // The listing's whole answer, in place of the entries.
    void answerListing(int status, std::string body) {
        std::lock_guard lock(m_mutex);
        m_listingAnswer = {status, std::move(body)};
    }
    // The listing is answered only once the hub is released.
    void holdListing() {
        std::lock_guard lock(m_mutex);
        m_holdsListing = true;
    }
    // The path and query of every listing request.
    std::vector<std::string> listingRequests() const {
        std::lock_guard lock(m_mutex);
        return m_listingRequests;
    }
    // Whether a first request, the listing's, came within a few seconds.
    bool waitForListingRequest() { return !m_server.waitForRequests(1, 5s).empty(); }
    void behave(const std::string& name, Behaviour behaviour, std::size_t limit = 0) {
        std::lock_guard lock(m_mutex);
        m_behaviour[name] = {behaviour, limit};
    }
    VLMModelCatalog catalog() const {
        std::lock_guard lock(m_mutex);
        return m_catalog;
    }
    std::string content(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        return m_content.at(name);
    }
    std::string base(const std::string& prefix = "/") const { return m_server.url(prefix); }
    std::vector<Request> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    static json::Value trueEntry(const std::string& name, const std::string& content, Storage storage) {
        const int64_t size = static_cast<int64_t>(content.size());
        const std::string blob = "blob " + std::to_string(size) + '\0';
        if (storage == Storage::blob) {
            return {{"type", "file"}, {"oid", Sha1::hexOf(blob + content)}, {"size", size}, {"path", name}};
        }
        // The repository holds a pointer; its blob is what "oid" names, the content is what "lfs" describes.
        const std::string pointer =
            "version https://git-lfs.github.com/spec/v1\noid sha256:" + Sha256::hexOf(content) + "\nsize " +
            std::to_string(size) + "\n";
        const std::string pointerBlob = "blob " + std::to_string(pointer.size()) + '\0' + pointer;
        return {{"type", "file"},
                {"oid", Sha1::hexOf(pointerBlob)},
                {"size", size},
                {"path", name},
                {"lfs", {{"oid", Sha256::hexOf(content)}, {"size", size}, {"pointerSize", pointer.size()}}}};
    }

    void serveListing(const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(m_mutex);
        m_listingRequests.push_back(request.target);
        m_wake.wait(lock, [this] { return !m_holdsListing || m_released; });
        if (m_listingAnswer) {
            response.status = m_listingAnswer->first;
            response.set_content(m_listingAnswer->second, "application/json");
            return;
        }
        // Beside the model's files, what a repository also holds: its attributes, a card, a folder.
        json::Value listing = json::Value::array();
        listing.push_back(
            {{"type", "file"}, {"oid", std::string(40, 'a')}, {"size", 1519}, {"path", ".gitattributes"}});
        listing.push_back(
            {{"type", "directory"}, {"oid", std::string(40, 'b')}, {"size", 0}, {"path", "images"}});
        for (const auto& [name, entry] : m_published) {
            listing.push_back(entry);
        }
        listing.push_back(
            {{"type", "file"}, {"oid", std::string(40, 'c')}, {"size", 20}, {"path", "images/card.png"}});
        response.status = 200;
        response.set_content(*json::dump(listing), "application/json");
    }

    void serve(const httplib::Request& request, httplib::Response& response) {
        // The answer is decided here, range or not; the server must not cut it up on its own.
        const_cast<httplib::Request&>(request).ranges.clear();
        const std::string name = request.path.substr(request.path.rfind('/') + 1);
        const std::string range = request.get_header_value("Range");
        std::string content;
        std::pair<Behaviour, std::size_t> behaviour{Behaviour::normal, 0};
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back({name, range});
            if (!m_content.contains(name)) {
                response.status = 404;
                return;
            }
            content = m_content[name];
            if (m_behaviour.contains(name)) {
                behaviour = m_behaviour[name];
            }
        }
        std::size_t from = 0;
        if (!range.empty() && behaviour.first != Behaviour::ignoresRange) {
            if (behaviour.first == Behaviour::refusesRange) {
                response.status = 416;
                return;
            }
            from = std::stoul(range.substr(6));
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                     std::to_string(content.size() - 1) + "/" +
                                                     std::to_string(content.size()));
        } else {
            response.status = 200;
        }
        std::string body = content.substr(std::min(from, content.size()));
        switch (behaviour.first) {
        case Behaviour::missing:
            response.status = 404;
            return;
        case Behaviour::damaged:
            body = bytesOf(body.size(), 99);
            [[fallthrough]];
        case Behaviour::normal:
        case Behaviour::ignoresRange:
        case Behaviour::refusesRange:
            response.set_content(body, "application/octet-stream");
            return;
        case Behaviour::dropsAfter:
        case Behaviour::stallsAfter:
        case Behaviour::trickles:
            break;
        }
        const std::size_t limit = behaviour.second;
        const Behaviour kind = behaviour.first;
        response.set_content_provider(
            body.size(), "application/octet-stream",
            [this, body, limit, kind](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (kind == Behaviour::trickles) {
                    for (std::size_t at = offset; at < body.size(); at += limit) {
                        if (!sink.write(body.data() + at, std::min(limit, body.size() - at))) {
                            return false;
                        }
                        std::this_thread::sleep_for(300ms);
                    }
                    return true;
                }
                if (offset < limit && !sink.write(body.data() + offset, limit - offset)) {
                    return false;
                }
                if (kind == Behaviour::stallsAfter) {
                    std::unique_lock lock(m_mutex);
                    m_wake.wait(lock, [this] { return m_released; });
                }
                return false; // the connection ends here, short of the announced length
            });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    VLMModelCatalog m_catalog{"test/tiny-model", "0123abcd", "test licence", {}};
    std::map<std::string, std::string> m_content;
    std::map<std::string, json::Value> m_published;
    std::optional<std::pair<int, std::string>> m_listingAnswer;
    bool m_holdsListing = false;
    std::vector<std::string> m_listingRequests;
    std::map<std::string, std::pair<Behaviour, std::size_t>> m_behaviour;
    std::vector<Request> m_requests;
    // Last, so that it stops, and its handlers end, before anything they read goes.
    LoopbackServer m_server;
};

// Every state reported, in order; waits for a state to come.
class StateLog {
public:
    ModelDownloader::StateCallback callback() {
        return [this](const VLMModelState& state) {
            {
                std::lock_guard lock(m_mutex);
                m_states.push_back(state);
            }
            m_changed.notify_all();
        };
    }
    std::vector<VLMModelState> states() const {
        std::lock_guard lock(m_mutex);
        return m_states;
    }
    // Waits until a state matching the test arrives; gives whether one did.
    template <class Test> bool waitFor(Test test, std::chrono::milliseconds limit = 20s) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit,
                                  [&] { return std::any_of(m_states.begin(), m_states.end(), test); });
    }
    bool waitForEnd(std::chrono::milliseconds limit = 20s) {
        return waitFor(
            [](const VLMModelState& s) {
                return std::holds_alternative<VLMModelState::Ready>(s.state) ||
                       std::holds_alternative<VLMModelState::Failed>(s.state);
            },
            limit);
    }
    VLMModelState last() const {
        std::lock_guard lock(m_mutex);
        return m_states.empty() ? VLMModelState::idle() : m_states.back();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<VLMModelState> m_states;
};

std::string manifestText(const TemporaryFolder& folder) {
    return TemporaryFolder::read(folder / "model/manifest.json");
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class ModelDownloaderTest : public ::testing::Test {
protected:
    ModelDownloaderTest() {
        hub.add("config.json", R"({"model_type":"tiny"})");
        hub.add("weights.bin", bytesOf(2 * MiB + MiB / 2, 1), FakeHub::Storage::lfs);
        hub.add("notes.txt", bytesOf(500, 2));
    }
    std::unique_ptr<ModelDownloader> downloader(ModelDownloader::Options options = {}) {
        if (options.hubBaseURL == VLMModelCatalog::hubBaseURL) {
            options.hubBaseURL = hub.base();
        }
        return std::make_unique<ModelDownloader>(hub.catalog(), folder / "model", log.callback(), options);
    }
    std::string path(const std::string& name) const { return folder / ("model/" + name); }
    std::vector<std::string> requestedNames() const {
        std::vector<std::string> names;
        for (const auto& request : hub.requests()) {
            names.push_back(request.name);
        }
        return names;
    }

    FakeHub hub;
    TemporaryFolder folder;
    StateLog log;
};

TEST_F(ModelDownloaderTest, FetchesEveryFileInOrderThroughRedirectsAndRecordsThem) {
    for (const std::string prefix : {"/", "/moved/"}) {
        SCOPED_TRACE(prefix);
        std::filesystem::remove_all(folder / "model");
        StateLog states;
        const auto catalog = hub.catalog();
        ModelDownloader::Options options;
        options.hubBaseURL = hub.base(prefix);
        ModelDownloader downloader(catalog, folder / "model", states.callback(), options);
        EXPECT_EQ(downloader.currentState(), VLMModelState::idle());
        EXPECT_EQ(downloader.progress(), 0);
        EXPECT_FALSE(ModelDownloader::isReady(folder / "model", catalog));

        downloader.start();
        ASSERT_TRUE(states.waitForEnd());
        const auto reported = states.states();
        ASSERT_GE(reported.size(), 6u);
        EXPECT_EQ(reported.front(), VLMModelState::downloading(0));
        EXPECT_EQ(reported[reported.size() - 2], VLMModelState::verifying());
        EXPECT_EQ(reported.back(), VLMModelState::ready());
        // Progress never goes back, and each finished file lands on its share of the total.
        double previous = 0;
        for (const VLMModelState& state : reported) {
            if (const auto* downloading = std::get_if<VLMModelState::Downloading>(&state.state)) {
                EXPECT_GE(downloading->fraction, previous);
                previous = downloading->fraction;
            }
        }
        EXPECT_DOUBLE_EQ(previous, 1.0);

        for (const auto& file : catalog.files) {
            EXPECT_TRUE(TemporaryFolder::read(path(file.name)) == hub.content(file.name)) << file.name;
            EXPECT_FALSE(exists(path(file.name + ".part")));
        }
        EXPECT_EQ(
            manifestText(folder),
            R"({"revision":"0123abcd","verified":["config.json","weights.bin","notes.txt"],"ready":true})");
        EXPECT_TRUE(ModelDownloader::isReady(folder / "model", catalog));
        EXPECT_EQ(downloader.currentState(), VLMModelState::ready());
        EXPECT_EQ(downloader.progress(), 1.0);
    }
    EXPECT_EQ(requestedNames(), (std::vector<std::string>{"config.json", "weights.bin", "notes.txt",
                                                          "config.json", "weights.bin", "notes.txt"}));
    // Each run asked the same hub for the whole listing of the pinned revision.
    EXPECT_EQ(hub.listingRequests(),
              std::vector<std::string>(2, "/api/models/test/tiny-model/tree/0123abcd?recursive=true"));
}

TEST_F(ModelDownloaderTest, AVerifiedModelIsNotFetchedAgainAndAVanishedFileAlone) {
    auto first = downloader();
    first->start();
    ASSERT_TRUE(log.waitForEnd());
    const std::size_t requestsBefore = hub.requests().size();

    StateLog again;
    ModelDownloader second(hub.catalog(), folder / "model", again.callback(), hub.base());
    second.start();
    ASSERT_TRUE(again.waitForEnd());
    EXPECT_EQ(again.states(),
              (std::vector<VLMModelState>{VLMModelState::downloading(1), VLMModelState::verifying(),
                                          VLMModelState::ready()}));
    EXPECT_EQ(hub.requests().size(), requestsBefore);
    EXPECT_EQ(hub.listingRequests().size(), 1u); // nothing to fetch, nothing to check against

    std::filesystem::remove(path("weights.bin"));
    EXPECT_FALSE(ModelDownloader::isReady(folder / "model", hub.catalog()));
    StateLog third;
    ModelDownloader refetch(hub.catalog(), folder / "model", third.callback(), hub.base());
    refetch.start();
    ASSERT_TRUE(third.waitForEnd());
    EXPECT_EQ(third.last(), VLMModelState::ready());
    EXPECT_EQ(hub.requests().size(), requestsBefore + 1);
    EXPECT_EQ(hub.requests().back().name, "weights.bin");
    EXPECT_EQ(manifestText(folder),
              R"({"revision":"0123abcd","verified":["config.json","weights.bin","notes.txt",)"
              R"("weights.bin"],"ready":true})");
}

TEST_F(ModelDownloaderTest, AManifestOfAnotherRevisionOrShapeCountsAsAbsent) {
    const std::string others[] = {
        R"({"revision":"ffff","verified":["config.json","weights.bin","notes.txt"],"ready":true})",
        R"({"revision":"0123abcd","verified":"config.json","ready":true})",
        R"({"revision":"0123abcd","verified":["config.json",1],"ready":true})",
        R"({"revision":"0123abcd","verified":[],"ready":"yes"})",
        R"({"verified":[],"ready":true})",
        R"(["0123abcd"])",
        "not json",
    };
    for (const std::string& text : others) {
        SCOPED_TRACE(text);
        for (const auto& file : hub.catalog().files) {
            folder.write("model/" + file.name, "old " + file.name);
        }
        folder.write("model/manifest.json", text);
        EXPECT_FALSE(ModelDownloader::isReady(folder / "model", hub.catalog()));
        EXPECT_EQ(ModelDownloader::readManifest(folder / "model", hub.catalog()),
                  (ModelDownloader::Manifest{"0123abcd", {}, false}));
    }
    auto fetcher = downloader();
    EXPECT_EQ(fetcher->progress(), 0);
    fetcher->start();
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.last(), VLMModelState::ready());
    EXPECT_EQ(hub.requests().size(), 3u);
    for (const auto& file : hub.catalog().files) {
        EXPECT_TRUE(TemporaryFolder::read(path(file.name)) == hub.content(file.name)) << file.name;
    }
}

TEST_F(ModelDownloaderTest, APartialFileIsResumedOrRestartedByTheAnswer) {
    const std::string weights = hub.content("weights.bin");
    // A part of 3 MiB cannot be: the part here is the first 1.5 MiB, the file 2.5 MiB.
    const std::string firstPart = weights.substr(0, MiB + MiB / 2);
    struct Case {
        FakeHub::Behaviour behaviour;
        std::string part;
        std::string range; // asked for
        VLMModelState end;
    };
    const Case cases[] = {
        {FakeHub::Behaviour::normal, firstPart, "bytes=1572864-", VLMModelState::ready()},
        {FakeHub::Behaviour::ignoresRange, firstPart, "bytes=1572864-", VLMModelState::ready()},
        {FakeHub::Behaviour::refusesRange, firstPart, "bytes=1572864-",
         VLMModelState::failed(VLMDownloadFailure::other)},
        // Longer than the published file: it cannot be a beginning of it, so it is not resumed.
        {FakeHub::Behaviour::normal, weights + "x", "", VLMModelState::ready()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.behaviour) << " part " << c.part.size());
        std::filesystem::remove_all(folder / "model");
        hub.behave("weights.bin", c.behaviour);
        folder.write("model/weights.bin.part", c.part);
        StateLog states;
        ModelDownloader fetcher(hub.catalog(), folder / "model", states.callback(), hub.base());
        const std::size_t before = hub.requests().size();
        fetcher.start();
        ASSERT_TRUE(states.waitForEnd());
        EXPECT_EQ(states.last(), c.end);
        const auto requests = hub.requests();
        ASSERT_GE(requests.size(), before + 2);
        EXPECT_EQ(requests[before + 1].name, "weights.bin");
        EXPECT_EQ(requests[before + 1].range, c.range);
        if (c.end == VLMModelState::ready()) {
            EXPECT_TRUE(TemporaryFolder::read(path("weights.bin")) == weights);
        } else {
            EXPECT_FALSE(exists(path("weights.bin.part")));
            // The next start asks from byte 0.
            hub.behave("weights.bin", FakeHub::Behaviour::normal);
            StateLog retry;
            ModelDownloader again(hub.catalog(), folder / "model", retry.callback(), hub.base());
            again.start();
            ASSERT_TRUE(retry.waitForEnd());
            EXPECT_EQ(retry.last(), VLMModelState::ready());
            EXPECT_EQ(hub.requests()[requests.size()].name, "weights.bin");
            EXPECT_EQ(hub.requests()[requests.size()].range, "");
            EXPECT_TRUE(TemporaryFolder::read(path("weights.bin")) == weights);
        }
    }
}

TEST_F(ModelDownloaderTest, ADroppedConnectionKeepsTheWholeBlocksAndTheNextStartResumesThem) {
    // Both digests go on from the bytes already on disk; a small file's also from the header before them.
    for (const auto storage : {FakeHub::Storage::lfs, FakeHub::Storage::blob}) {
        SCOPED_TRACE(storage == FakeHub::Storage::lfs ? "lfs" : "blob");
        std::filesystem::remove_all(folder / "model");
        FakeHub dropping;
        dropping.add("config.json", hub.content("config.json"));
        dropping.add("weights.bin", hub.content("weights.bin"), storage);
        dropping.add("notes.txt", hub.content("notes.txt"));
        dropping.behave("weights.bin", FakeHub::Behaviour::dropsAfter, MiB + MiB / 2);
        StateLog states;
        ModelDownloader fetcher(dropping.catalog(), folder / "model", states.callback(), dropping.base());
        fetcher.start();
        ASSERT_TRUE(states.waitForEnd());
        EXPECT_EQ(states.last(), VLMModelState::failed(VLMDownloadFailure::offline));
        const std::string part = TemporaryFolder::read(path("weights.bin.part"));
        EXPECT_EQ(part.size(), MiB);
        EXPECT_TRUE(part == hub.content("weights.bin").substr(0, MiB));
        EXPECT_EQ(manifestText(folder),
                  R"({"revision":"0123abcd","verified":["config.json"],"ready":false})");

        dropping.behave("weights.bin", FakeHub::Behaviour::normal);
        fetcher.start();
        ASSERT_TRUE(states.waitFor([](const VLMModelState& s) { return s == VLMModelState::ready(); }));
        const auto requests = dropping.requests();
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(requests[2].name, "weights.bin");
        EXPECT_EQ(requests[2].range, "bytes=1048576-");
        EXPECT_TRUE(TemporaryFolder::read(path("weights.bin")) == hub.content("weights.bin"));
        EXPECT_EQ(dropping.listingRequests().size(), 2u);
    }
}

TEST_F(ModelDownloaderTest, FailuresAreClassifiedAndKeepWhatTheyShould) {
    int closedPort = 0;
    {
        LoopbackServer closed;
        closedPort = closed.port();
    }
    struct Case {
        const char* what;
        std::function<void(FakeHub&, ModelDownloader::Options&)> arrange;
        VLMModelState end;
        bool partialKept;
    };
    const Case cases[] = {
        {"wrong digest", [](FakeHub& h, auto&) { h.behave("weights.bin", FakeHub::Behaviour::damaged); },
         VLMModelState::failed(VLMDownloadFailure::checksumMismatch), false},
        {"not found", [](FakeHub& h, auto&) { h.behave("weights.bin", FakeHub::Behaviour::missing); },
         VLMModelState::failed(VLMDownloadFailure::other), false},
        {"disk full",
         [](FakeHub&, ModelDownloader::Options& options) {
             options.write = [](int fd, const void* bytes, size_t count) -> ssize_t {
                 if (count >= MiB) { // only the big file's blocks find the disk full
                     errno = ENOSPC;
                     return -1;
                 }
                 return ::write(fd, bytes, count);
             };
         },
         VLMModelState::failed(VLMDownloadFailure::diskFull), true},
        {"no byte for longer than the limit",
         [](FakeHub& h, ModelDownloader::Options& options) {
             h.behave("weights.bin", FakeHub::Behaviour::stallsAfter, 1000);
             options.requestTimeout = 1s;
         },
         VLMModelState::failed(VLMDownloadFailure::offline), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "model");
        FakeHub fresh;
        fresh.add("config.json", hub.content("config.json"));
        fresh.add("weights.bin", hub.content("weights.bin"), FakeHub::Storage::lfs);
        ModelDownloader::Options options;
        options.hubBaseURL = fresh.base();
        c.arrange(fresh, options);
        StateLog states;
        ModelDownloader fetcher(fresh.catalog(), folder / "model", states.callback(), options);
        fetcher.start();
        ASSERT_TRUE(states.waitForEnd());
        EXPECT_EQ(states.last(), c.end);
        EXPECT_EQ(exists(path("weights.bin.part")), c.partialKept);
        EXPECT_FALSE(exists(path("weights.bin")));
        // The file verified before the failure stays, and so does its record.
        EXPECT_EQ(TemporaryFolder::read(path("config.json")), hub.content("config.json"));
        EXPECT_EQ(manifestText(folder),
                  R"({"revision":"0123abcd","verified":["config.json"],"ready":false})");
        fresh.release();
    }

    ModelDownloader::Options unreachable;
    unreachable.hubBaseURL = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    auto offline = downloader(unreachable);
    offline->start();
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.last(), VLMModelState::failed(VLMDownloadFailure::offline));
}

TEST_F(ModelDownloaderTest, AFileIsKeptOnlyWhenItMatchesTheListing) {
    // The file is served damaged, or intact while the listing publishes something else for it.
    const auto edited = [&](const std::string& name, const json::Value::json_pointer& at, json::Value value) {
        json::Value entry = hub.entry(name);
        entry[at] = std::move(value);
        return std::optional<json::Value>(std::move(entry));
    };
    using Pointer = json::Value::json_pointer;
    const int64_t weightsSize = static_cast<int64_t>(hub.content("weights.bin").size());
    struct Case {
        const char* what;
        std::string name;
        std::optional<json::Value> entry; // none: the true one, and the file damaged
        std::size_t mostWritten;          // of the whole download
    };
    const Case cases[] = {
        {"a large file damaged", "weights.bin", std::nullopt, 3 * MiB},
        {"a small file damaged", "notes.txt", std::nullopt, 3 * MiB},
        {"another SHA-256", "weights.bin", edited("weights.bin", Pointer("/lfs/oid"), std::string(64, '0')),
         3 * MiB},
        {"another blob id", "notes.txt", edited("notes.txt", Pointer("/oid"), std::string(40, '0')), 3 * MiB},
        {"a large file published longer", "weights.bin",
         edited("weights.bin", Pointer("/lfs/size"), weightsSize + 1), 3 * MiB},
        // Refused as soon as more arrives than was published, not at the end.
        {"a large file published shorter", "weights.bin",
         edited("weights.bin", Pointer("/lfs/size"), MiB + MiB / 2), MiB + 100},
        {"a small file published shorter", "notes.txt", edited("notes.txt", Pointer("/size"), 499), 3 * MiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "model");
        FakeHub fresh;
        std::vector<std::string> before; // the files verified before the failing one
        bool reached = false;
        for (const auto& file : hub.catalog().files) {
            fresh.add(file.name, hub.content(file.name),
                      file.name == "weights.bin" ? FakeHub::Storage::lfs : FakeHub::Storage::blob);
            reached = reached || file.name == c.name;
            if (!reached) {
                before.push_back(file.name);
            }
        }
        if (c.entry) {
            fresh.publish(c.name, *c.entry);
        } else {
            fresh.behave(c.name, FakeHub::Behaviour::damaged);
        }
        std::atomic<std::size_t> written = 0;
        ModelDownloader::Options options;
        options.hubBaseURL = fresh.base();
        options.write = [&](int fd, const void* bytes, size_t count) {
            const ssize_t done = ::write(fd, bytes, count);
            written += done > 0 ? static_cast<std::size_t>(done) : 0;
            return done;
        };
        StateLog states;
        ModelDownloader fetcher(fresh.catalog(), folder / "model", states.callback(), options);
        fetcher.start();
        ASSERT_TRUE(states.waitForEnd());
        EXPECT_EQ(states.last(), VLMModelState::failed(VLMDownloadFailure::checksumMismatch));
        EXPECT_FALSE(exists(path(c.name)));
        EXPECT_FALSE(exists(path(c.name + ".part")));
        EXPECT_EQ(ModelDownloader::readManifest(folder / "model", fresh.catalog()).verified, before);
        EXPECT_LE(written.load(), c.mostWritten);
        fresh.release();
    }
}

TEST_F(ModelDownloaderTest, NothingIsFetchedWhenTheListingGivesNoDigestForAFile) {
    const auto weights = hub.entry("weights.bin");
    json::Value shortDigest = weights;
    shortDigest["lfs"]["oid"] = std::string(63, 'a');
    json::Value noSize = hub.entry("notes.txt");
    noSize.erase("size");
    struct Case {
        const char* what;
        std::function<void(FakeHub&)> arrange;
    };
    const Case cases[] = {
        {"a file left out", [](FakeHub& h) { h.publish("weights.bin", std::nullopt); }},
        {"a digest too short", [&](FakeHub& h) { h.publish("weights.bin", shortDigest); }},
        {"a size missing", [&](FakeHub& h) { h.publish("notes.txt", noSize); }},
        {"a listed folder",
         [](FakeHub& h) {
             h.publish("notes.txt", json::Value{{"type", "directory"},
                                                {"oid", std::string(40, 'd')},
                                                {"size", 0},
                                                {"path", "notes.txt"}});
         }},
        {"an unknown revision", [](FakeHub& h) { h.answerListing(404, R"({"error":"Invalid rev id"})"); }},
        {"an object", [](FakeHub& h) { h.answerListing(200, R"({"error":"Invalid rev id"})"); }},
        {"not JSON", [](FakeHub& h) { h.answerListing(200, "<html></html>"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "model");
        FakeHub fresh;
        for (const auto& file : hub.catalog().files) {
            fresh.add(file.name, hub.content(file.name),
                      file.name == "weights.bin" ? FakeHub::Storage::lfs : FakeHub::Storage::blob);
        }
        c.arrange(fresh);
        StateLog states;
        ModelDownloader fetcher(fresh.catalog(), folder / "model", states.callback(), fresh.base());
        fetcher.start();
        ASSERT_TRUE(states.waitForEnd());
        EXPECT_EQ(states.last(), VLMModelState::failed(VLMDownloadFailure::other));
        EXPECT_EQ(fresh.listingRequests().size(), 1u);
        EXPECT_TRUE(fresh.requests().empty());
        EXPECT_FALSE(exists(path("config.json")));
    }

    // A file already verified needs no digest: only what is still to fetch must be listed.
    auto first = downloader();
    first->start();
    ASSERT_TRUE(log.waitForEnd());
    std::filesystem::remove(path("notes.txt"));
    hub.publish("weights.bin", std::nullopt);
    StateLog again;
    ModelDownloader second(hub.catalog(), folder / "model", again.callback(), hub.base());
    second.start();
    ASSERT_TRUE(again.waitForEnd());
    EXPECT_EQ(again.last(), VLMModelState::ready());
    EXPECT_EQ(hub.requests().back().name, "notes.txt");
}

TEST_F(ModelDownloaderTest, ASlowButMovingTransferIsNotTimedOut) {
    hub.behave("notes.txt", FakeHub::Behaviour::trickles, 100); // five pieces over 1.5 s, limit 1 s
    ModelDownloader::Options options;
    options.requestTimeout = 1s;
    auto fetcher = downloader(options);
    fetcher->start();
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.last(), VLMModelState::ready());
}

TEST_F(ModelDownloaderTest, CancelAndDeleteWhileBytesArriveLeaveNoLaterReport) {
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "cancel");
        std::filesystem::remove_all(folder / "model");
        FakeHub stalling;
        stalling.add("config.json", hub.content("config.json"));
        stalling.add("weights.bin", hub.content("weights.bin"), FakeHub::Storage::lfs);
        stalling.behave("weights.bin", FakeHub::Behaviour::stallsAfter, MiB + MiB / 2);
        StateLog states;
        ModelDownloader fetcher(stalling.catalog(), folder / "model", states.callback(), stalling.base());
        fetcher.start();
        // The first block of the big file is written and reported; then the hub goes quiet.
        ASSERT_TRUE(states.waitFor([&](const VLMModelState& s) {
            const auto* d = std::get_if<VLMModelState::Downloading>(&s.state);
            return d && d->fraction > 0.3; // 1 MiB of 2.5
        }));
        const std::size_t before = states.states().size();
        fetcher.start(); // a download runs: nothing happens
        EXPECT_EQ(states.states().size(), before);

        const auto began = std::chrono::steady_clock::now();
        if (deleting) {
            fetcher.deleteDownload();
        } else {
            fetcher.cancel();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
        std::this_thread::sleep_for(300ms);
        const auto reported = states.states();
        ASSERT_EQ(reported.size(), before + 1);
        EXPECT_EQ(reported.back(), VLMModelState::idle());
        if (deleting) {
            EXPECT_FALSE(exists(folder / "model"));
        } else {
            EXPECT_FALSE(exists(path("weights.bin.part")));
            EXPECT_TRUE(exists(path("config.json")));
            EXPECT_EQ(manifestText(folder),
                      R"({"revision":"0123abcd","verified":["config.json"],"ready":false})");
        }
        stalling.release();
    }
}

TEST_F(ModelDownloaderTest, CancelWhileTheListingIsAwaitedEndsItAtOnce) {
    hub.holdListing();
    auto fetcher = downloader();
    fetcher->start();
    ASSERT_TRUE(hub.waitForListingRequest());
    const auto began = std::chrono::steady_clock::now();
    fetcher->cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(log.states(),
              (std::vector<VLMModelState>{VLMModelState::downloading(0), VLMModelState::idle()}));
    EXPECT_TRUE(hub.requests().empty());
    hub.release();
}

TEST_F(ModelDownloaderTest, CancelWithNothingRunningClearsPartsAndSaysWhatIsThere) {
    auto fetcher = downloader();
    folder.write("model/weights.bin.part", "half");
    folder.write("model/other.part", "x");
    fetcher->cancel();
    EXPECT_FALSE(exists(path("weights.bin.part")));
    EXPECT_FALSE(exists(path("other.part")));
    EXPECT_EQ(log.states(), std::vector<VLMModelState>{VLMModelState::idle()});

    fetcher->start();
    ASSERT_TRUE(log.waitForEnd());
    fetcher->cancel();
    EXPECT_EQ(log.last(), VLMModelState::ready());
    EXPECT_TRUE(ModelDownloader::isReady(folder / "model", hub.catalog()));
}

TEST(ModelDownloaderStatic, TheModelFolderIsNamedAfterTheRepository) {
    EXPECT_EQ(
        ModelDownloader::modelDirectory("/data/org.orrinelproject.Orrinel", VLMModelCatalog::photoModel()),
        std::filesystem::path("/data/org.orrinelproject.Orrinel/Models/mlx-community--LFM2-VL-450M-8bit"));
    std::array<uint8_t, 32> digest{};
    digest[0] = 0x0a;
    digest[31] = 0xff;
    EXPECT_EQ(ModelDownloader::hexDigest(digest), "0a" + std::string(60, '0') + "ff");
}

} // namespace
} // namespace orrinel
