#pragma once

#include <QDBusConnection>

#include <filesystem>
#include <functional>

namespace orrinel {

// Shows a file in the user's file manager, selected, through the freedesktop FileManager1 service. The call
// is asynchronous: the GUI thread never waits on the bus. Where no file manager answers (the service is
// missing, the bus is down, the call fails), the file's folder is opened with the desktop's default handler
// instead, so the user still lands next to the file.
namespace FileManagerReveal {

inline constexpr const char* service = "org.freedesktop.FileManager1";
inline constexpr const char* path = "/org/freedesktop/FileManager1";
inline constexpr const char* interface = "org.freedesktop.FileManager1";

// Opens the folder and says whether the desktop had a program for it; the default is
// QDesktopServices::openUrl on its file URL.
using OpenFolder = std::function<bool(const std::filesystem::path& folder)>;
// Called on the GUI thread when the folder could not be shown either way, so that the person is told.
using Failed = std::function<void()>;

void reveal(const std::filesystem::path& file, const QDBusConnection& bus = QDBusConnection::sessionBus(),
            OpenFolder openFolder = {}, Failed failed = {});

} // namespace FileManagerReveal
} // namespace orrinel
