#include "app/views/QuickLook.h"

#include "app/views/PreviewPanel.h"

#include <QApplication>
#include <QMetaObject>

#include <thread>

namespace orrinel {

QuickLook::QuickLook(std::shared_ptr<FolderScope> scope, std::shared_ptr<PreviewRenderer> renderer,
                     QObject* parent)
    : QObject(parent), m_scope(std::move(scope)), m_renderer(std::move(renderer)) {}

QuickLook::~QuickLook() {
    delete m_panel.data();
}

QuickLook& QuickLook::shared() {
    // Kept for the life of the process, with the last access it took.
    static QuickLook* instance = new QuickLook;
    return *instance;
}

void QuickLook::setLanguage(std::string language) {
    m_language = std::move(language);
    if (m_panel) {
        m_panel->setLanguage(m_language);
    }
}

void QuickLook::show(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder) {
    if (m_scoped) {
        m_scope->stopAccessing(*m_scoped);
        m_scoped.reset();
    }
    if (folder && m_scope->startAccessing(*folder)) {
        m_scoped = *folder;
    }
    m_openedFrom = QApplication::activeWindow();
    const uint64_t generation = ++m_generation;
    QPointer<QuickLook> self(this);
    // The file is looked for and read away from the GUI thread; the result comes back as a queued call.
    std::thread([self, generation, file, renderer = m_renderer] {
        std::error_code error;
        std::optional<PreviewContent> content;
        if (std::filesystem::exists(file, error)) {
            content = PreviewContent::load(file, *renderer);
        }
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [self, generation, content = std::move(content)]() mutable {
                if (self) {
                    self->present(generation, std::move(content));
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void QuickLook::present(uint64_t generation, std::optional<PreviewContent> content) {
    // A missing file leaves the window as it was; a later preview asked for meanwhile decides what shows.
    if (!content || generation != m_generation) {
        Q_EMIT settled(false);
        return;
    }
    m_source.urls = {content->file};
    if (!m_panel) {
        m_panel = new PreviewPanel;
        m_panel->setLanguage(m_language);
    }
    m_panel->showContent(std::move(*content));
    if (!m_panel->isVisible()) {
        m_panel->placeOver(m_openedFrom);
    }
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    Q_EMIT settled(true);
}

} // namespace orrinel
