/*
 * Asks the file manager over D-Bus to select a file, and keeps one fallback closure, which opens
 * the parent folder, for a bus that is down or a call that fails. The function returns once the
 * call is sent; its outcome arrives later through a watcher, so the calling thread needs a running
 * event loop.
 */
#include "app/shell/desktop/FileManagerReveal.h"

#include "app/shell/desktop/FileUrl.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace orrinel::FileManagerReveal {

void reveal(const std::filesystem::path& file, const QDBusConnection& bus, OpenFolder openFolder,
            Failed failed) {
    if (!openFolder) {
        openFolder = [](const std::filesystem::path& folder) {
            return QDesktopServices::openUrl(fileUrl(folder));
        };
    }
    const std::filesystem::path folder = file.parent_path();
    // Holds copies, because the reply handler may run it long after reveal has returned.
    const auto open = [folder, openFolder = std::move(openFolder), failed = std::move(failed)] {
        if (!openFolder(folder) && failed) {
            failed();
        }
    };
    if (!bus.isConnected()) {
        open();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ShowItems"));
    call << QStringList{fileUrl(file).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             open();
                         }
                         // The watcher has no parent to free it, and it is still emitting this
                         // signal, so its deletion waits for the event loop.
                         finished->deleteLater();
                     });
}

} // namespace orrinel::FileManagerReveal
