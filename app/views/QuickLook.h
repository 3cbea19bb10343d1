#pragma once

#include "adapters/extraction/LivePreviewRenderer.h"
#include "app/views/FolderScope.h"
#include "app/views/PreviewContent.h"
#include "app/views/QuickLookSource.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orrinel {

class PreviewPanel;

// Shows one renamed file in the shared preview window and holds access to that file's watched folder from
// one preview to the next, so the access lasts while the window may still read the file. Main thread only.
// Reading the file happens on a worker thread, and pictures and PDFs are decoded by the renderer out of this
// process; the window is touched only once the file was found and read, and only by the latest preview.
class QuickLook : public QObject {
    Q_OBJECT
public:
    explicit QuickLook(std::shared_ptr<FolderScope> scope = std::make_shared<LiveFolderScope>(),
                       std::shared_ptr<PreviewRenderer> renderer = std::make_shared<LivePreviewRenderer>(),
                       QObject* parent = nullptr);
    ~QuickLook() override;

    // The one instance, made on first use on the main thread and kept for the life of the program.
    static QuickLook& shared();

    // Gives back the access held, takes the folder's (when one is given and granted), and shows the file when
    // it exists; a missing file leaves the window as it was. Never blocks on the file.
    void show(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder);

    const QuickLookSource& source() const { return m_source; }
    const std::optional<std::filesystem::path>& scoped() const { return m_scoped; }
    // The window, made with the first preview that shows something; none before.
    PreviewPanel* panel() const { return m_panel; }
    void setLanguage(std::string language);

Q_SIGNALS:
    // A preview's look for its file is over: `shown` tells whether it reached the window.
    void settled(bool shown);

private:
    void present(uint64_t generation, std::optional<PreviewContent> content);

    std::shared_ptr<FolderScope> m_scope;
    std::shared_ptr<PreviewRenderer> m_renderer; // shared with the workers, which may outlive this object
    QuickLookSource m_source;
    std::optional<std::filesystem::path> m_scoped;
    QPointer<PreviewPanel> m_panel;
    // The window that was active when the preview was asked for: the preview opens over it.
    QPointer<QWidget> m_openedFrom;
    std::string m_language;
    uint64_t m_generation = 0;
};

} // namespace orrinel
