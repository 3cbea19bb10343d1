/*
 * Forwards both requests: a preview goes to the one QuickLook that all calls share, a reveal to
 * the file manager over the D-Bus session bus.
 */
#include "app/views/LiveFileViewer.h"

#include "app/shell/desktop/FileManagerReveal.h"
#include "app/views/PreviewPanel.h"
#include "app/views/QuickLook.h"

namespace orrinel {

void LiveFileViewer::preview(const std::filesystem::path& file,
                             const std::optional<std::filesystem::path>& folder,
                             const std::string& language) {
    QuickLook& quickLook = QuickLook::shared();
    // Set before each show, since the shared window outlives a call and the language may have
    // changed.
    quickLook.setLanguage(language);
    quickLook.show(file, folder);
}

void LiveFileViewer::reveal(const std::filesystem::path& file, std::function<void()> failed) {
    FileManagerReveal::reveal(file, QDBusConnection::sessionBus(), {}, std::move(failed));
}

} // namespace orrinel
