/*
 * Runs a modal folder dialog and turns the text it returns back into a path that exists on disk.
 * The picker builds the dialog, waits for the user and passes the first selected entry on; the
 * lookup tries that text as it stands and, if it names no directory, walks down from the root one
 * component at a time. Cancelling and a failed lookup both come back as none, so a caller cannot
 * tell them apart.
 */
#include "app/shell/desktop/FolderPicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include <system_error>
#include <vector>

namespace orrinel {

std::optional<std::filesystem::path> pickFolderWithPanel() {
    const auto dialog = FolderPicker::makeDialog();
    dialog->raise();
    dialog->activateWindow();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return FolderPicker::folderOnDisk(dialog->selectedFiles().constFirst());
}

namespace FolderPicker {

std::unique_ptr<QFileDialog> makeDialog(QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setFileMode(QFileDialog::Directory);
    // Qt's own dialog: the desktop's native one ignores the options below and hands back its own text.
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    // The dialog would otherwise open in the working folder, which means nothing to the user.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog->setDirectory(!downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath());
    return dialog;
}

std::optional<std::filesystem::path> folderOnDisk(const QString& shown) {
    std::error_code error;
    const std::filesystem::path direct(QFile::encodeName(shown).toStdString());
    // With an error code, a failed lookup reads as false instead of throwing.
    if (std::filesystem::is_directory(direct, error)) {
        return direct;
    }
    // The walk below starts at the root, so relative text has no place to begin.
    if (!shown.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    std::filesystem::path found("/");
    for (const QString& component : shown.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const std::filesystem::path same = found / QFile::encodeName(component).toStdString();
        // An exact name wins, so a parent folder is listed only when the encoded component does
        // not exist in it.
        if (std::filesystem::exists(same, error)) {
            found = same;
            continue;
        }
        std::vector<std::filesystem::path> alike;
        for (std::filesystem::directory_iterator it(found, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (QFile::decodeName(QByteArray::fromStdString(name)) == component) {
                alike.push_back(it->path());
            }
        }
        // Two names that differ only in one invalid byte, say 0xFE and 0xFF, both decode to the
        // same replacement character, so alike holds 2 entries and no choice is made between them.
        if (alike.size() != 1) {
            return std::nullopt;
        }
        found = alike.front();
    }
    // The walk checks only that each name exists, so the last one may still be a plain file.
    if (!std::filesystem::is_directory(found, error)) {
        return std::nullopt;
    }
    return found;
}

} // namespace FolderPicker
} // namespace orrinel
