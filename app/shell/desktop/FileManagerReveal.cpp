#include "app/shell/desktop/FileManagerReveal.h"

#include "app/shell/desktop/FileUrl.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace orrinel::FileManagerReveal {

void reveal(const std::filesystem::path& file, const QDBusConnection& bus, OpenFolder openFolder) {
    if (!openFolder) {
        openFolder = [](const std::filesystem::path& folder) { QDesktopServices::openUrl(fileUrl(folder)); };
    }
    const std::filesystem::path folder = file.parent_path();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ShowItems"));
    call << QStringList{fileUrl(file).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, openFolder = std::move(openFolder)](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             openFolder(folder);
                         }
                         finished->deleteLater();
                     });
}

} // namespace orrinel::FileManagerReveal
