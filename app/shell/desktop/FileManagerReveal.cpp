#include "app/shell/desktop/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace orrinel::FileManagerReveal {
namespace {

// Percent-encoded from the path's bytes, so that a name that is not UTF-8 still names the same file.
QUrl fileUrl(const std::filesystem::path& file) {
    const QByteArray bytes = QByteArray::fromStdString(file.string());
    return QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(bytes, "/"), QUrl::StrictMode);
}

} // namespace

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
