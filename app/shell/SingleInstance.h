#pragma once

#include "core/foundation/Expected.h"
#include "platform/files/ExclusiveFileLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// One running application per user: two would watch the same folders, rename the same files and write the
// same journal. The first launch holds a lock and listens on a local socket, both in a folder only its user
// can enter; a later launch finds the lock taken, asks the first over the socket to reopen its main window,
// and exits. The lock, not the socket, decides who is first, so a socket left behind by a crash is simply
// replaced.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role { primary, secondary };

    struct Failure {
        enum class Kind { unsafeFolder, lockFailed, listenFailed };
        Kind kind;
        std::string detail;
        bool operator==(const Failure&) const = default;
    };

    // What a later launch sends and what the first answers once its main window is up again.
    static constexpr const char* reopenRequest = "reopen\n";
    static constexpr const char* reopenAnswer = "ok\n";

    // Appended to the bundle identifier for the UI-test mode's place.
    static constexpr std::string_view uiTestSuffix = ".uitest";

    // `$XDG_RUNTIME_DIR/<bundle id>`, or the per-user fallback when the session has no runtime folder.
    static std::string defaultFolder();
    // The UI-test mode's place beside it (`<bundle id>.uitest`): a test instance runs over made-up files, so
    // it neither reaches the real instance nor is reached by it, and the two run side by side.
    static std::string uiTestFolder();

    explicit SingleInstance(std::string folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Makes the private folder, then takes the lock and starts listening (primary) or finds the lock held by
    // another launch (secondary). A primary claims once; claiming again answers primary.
    Expected<Role, Failure> claim();

    // As a later launch: asks the first to reopen its main window and waits, up to `timeout`, for its answer
    // (retrying while the first is still starting to listen). Blocks; called before any window exists.
    bool requestReopen(std::chrono::milliseconds timeout) const;

    QString socketPath() const;
    std::string lockPath() const;

Q_SIGNALS:
    // A later launch asked for the main window; the answer goes back once every receiver has returned.
    void reopenRequested();

private:
    void accept();

    std::string m_folder;
    std::optional<platform::ExclusiveFileLock> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace orrinel
