#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace orrinel {

// The live folder picker: a directories-only dialog, one folder at a time, without a new-folder button,
// starting in the user's Downloads folder (the desktop's download folder), else in the home folder. Runs
// modally on the GUI thread; none when the user cancels.
std::optional<std::filesystem::path> pickFolderWithPanel();

namespace FolderPicker {

// The dialog as pickFolderWithPanel shows it.
std::unique_ptr<QFileDialog> makeDialog(QWidget* parent = nullptr);

// The folder on disk that the dialog's text names, as bytes. Paths are bytes on Linux and Qt's strings are
// not: a name that is not UTF-8 reaches the dialog with replacement characters, so such a component is found
// again among its parent's entries by the way Qt decodes them. None when the folder is not there or two
// entries read alike.
std::optional<std::filesystem::path> folderOnDisk(const QString& shown);

} // namespace FolderPicker
} // namespace orrinel
