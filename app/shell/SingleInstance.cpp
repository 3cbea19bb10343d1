/*
 * Settles which process is the running instance and carries the reopen request to it. claim()
 * prepares the folder, takes the lock and only then opens the socket; accept() serves the later
 * launches, and requestReopen() is their end of the exchange. Each side sends one line, after
 * which the first instance closes the connection.
 */
#include "app/shell/SingleInstance.h"

#include "core/model/Orrinel.h"
#include "platform/files/PrivateDirectory.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <cstring>

namespace orrinel {
namespace {

// A request longer than this is not ours; the connection is dropped.
constexpr qsizetype longestRequest = 64;

} // namespace

std::string SingleInstance::defaultFolder() {
    return platform::runtimeDirectory(std::string(Orrinel::bundleIdentifier));
}

std::string SingleInstance::uiTestFolder() {
    return platform::runtimeDirectory(std::string(Orrinel::bundleIdentifier) + std::string(uiTestSuffix));
}

SingleInstance::SingleInstance(std::string folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    // Removes the socket file before the lock goes, so the next primary never meets our socket still open.
    m_server.reset();
    m_lock.reset();
}

QString SingleInstance::socketPath() const {
    return QString::fromStdString(m_folder + "/instance");
}

std::string SingleInstance::lockPath() const {
    return m_folder + "/instance.lock";
}

Expected<SingleInstance::Role, SingleInstance::Failure> SingleInstance::claim() {
    // Set only once both the lock and the listening have succeeded, so it stands for a finished
    // claim.
    if (m_server) {
        return Role::primary;
    }
    if (auto folder = platform::makePrivateDirectory(m_folder); !folder) {
        return unexpected(Failure{Failure::Kind::unsafeFolder, m_folder + ": " + folder.error().message()});
    }
    auto lock = platform::ExclusiveFileLock::tryAcquire(lockPath());
    if (!lock) {
        // Only a lock held elsewhere makes this launch secondary; any other error is reported as a
        // failure.
        if (lock.error() == std::errc::resource_unavailable_try_again) {
            return Role::secondary;
        }
        return unexpected(Failure{Failure::Kind::lockFailed, lockPath() + ": " + lock.error().message()});
    }
    // Holding the lock means no live instance owns the socket: anything there is left from a crash.
    QLocalServer::removeServer(socketPath());
    // Server and lock stay in locals until listening works, so a failed listen gives both up on
    // return and leaves the members empty.
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        return unexpected(Failure{Failure::Kind::listenFailed,
                                  socketPath().toStdString() + ": " + server->errorString().toStdString()});
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    m_lock.emplace(std::move(lock).value());
    m_server = std::move(server);
    return Role::primary;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may come in pieces: without its newline the bytes stay buffered for the
            // next readyRead, as long as they number 64 or fewer.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > longestRequest) {
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(longestRequest + 1);
            if (line != reopenRequest) {
                socket->abort();
                return;
            }
            Q_EMIT reopenRequested();
            socket->write(reopenAnswer);
            // Unlike abort(), this lets the pending answer go out before the connection closes.
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::requestReopen(std::chrono::milliseconds timeout) const {
    // One deadline covers connecting, sending and waiting: of 2000 ms, a connection made after
    // 1500 leaves 500 for the rest.
    const QDeadlineTimer deadline(timeout.count());
    QLocalSocket socket;
    while (!deadline.hasExpired()) {
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            // The first launch may hold the lock but not listen yet.
            socket.abort();
            // A missing socket fails at once instead of using up the remaining time, so the pause
            // keeps the loop from spinning.
            QThread::msleep(50);
            continue;
        }
        socket.write(reopenRequest);
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
        QByteArray answer;
        // Ends at a newline, at more than 64 bytes or when no more arrives in time; a partial
        // answer such as "ok" without its newline then compares unequal.
        while (!answer.contains('\n') && answer.size() <= longestRequest) {
            if (socket.bytesAvailable() == 0 &&
                !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                break;
            }
            answer += socket.readAll();
        }
        return answer == reopenAnswer;
    }
    return false;
}

} // namespace orrinel
