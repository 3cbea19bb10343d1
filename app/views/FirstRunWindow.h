#pragma once

#include "app/views/MakerLinks.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orrinel {

class AppModel;

// The welcome shown the first time the application runs: the privacy promise and the questions asked before
// any file is renamed. "Get started" (or Return) stores the answers with the notice marked as seen and
// closes the window; closing the window any other way stores nothing.
//
// Linux has no updater, so the update question is not asked and the stored answer for it stays as it was.
class FirstRunWindow : public QWidget {
    Q_OBJECT

public:
    // Opens a link and says whether the desktop had a program for it.
    using OpenLink = std::function<bool(const QUrl&)>;

    static constexpr int width = 440;

    // `dismiss` closes the window (given by the presenter).
    FirstRunWindow(AppModel& model, MakerLinks links, OpenLink openLink, std::function<void()> dismiss,
                   QWidget* parent = nullptr);

    bool telemetryEnabled() const { return m_telemetryEnabled; }
    bool automaticUpdates() const { return m_automaticUpdates; }
    bool describesPhotos() const { return m_describesPhotos; }

    // Stores the choices in the settings with the notice seen, then dismisses the window.
    void accept();
    // Makes the window holding the view (with no margins of its own) exactly as tall as the view's words
    // at its width, the photo warning included while it shows: a fixed height would leave a gap where a
    // question is not asked (updates, on Linux) or cut a long language off.
    void fitWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void seedChoices();
    void render();

    AppModel& m_model;
    const MakerLinks m_links;
    const OpenLink m_openLink;
    const std::function<void()> m_dismiss;
    bool m_seeded = false;
    bool m_accepting = false;
    bool m_telemetryEnabled = true;
    bool m_automaticUpdates = true;
    bool m_describesPhotos = true;

    QLabel* m_title = nullptr;
    QLabel* m_promise = nullptr;
    QCheckBox* m_telemetry = nullptr;
    QLabel* m_telemetryCaption = nullptr;
    QCheckBox* m_photos = nullptr;
    QLabel* m_photosCaption = nullptr;
    QLabel* m_photoWarning = nullptr;
    QPushButton* m_privacyLink = nullptr;
    QPushButton* m_termsLink = nullptr;
    QLabel* m_linkNotOpened = nullptr;
    QPushButton* m_accept = nullptr;
};

// Opens the first-run window once per run, after start-up, unless the settings say it was seen. One per
// application; it keeps the open window (closing only hides it, so no second one opens during this run).
class FirstRunPresenter {
public:
    // `closed` runs, just after, each time the window closes: by "Get started" or by its close button.
    FirstRunPresenter(AppModel& model, MakerLinks links, FirstRunWindow::OpenLink openLink,
                      std::function<void()> closed = {});
    // Over this program's links and the desktop's URL opener.
    explicit FirstRunPresenter(AppModel& model, std::function<void()> closed = {});
    ~FirstRunPresenter();
    FirstRunPresenter(const FirstRunPresenter&) = delete;
    FirstRunPresenter& operator=(const FirstRunPresenter&) = delete;

    // Opens the window unless the notice was seen or a window is already held.
    void presentIfNeeded();
    // The window while it is held ("first-run"), else none.
    QWidget* window() const { return m_window.get(); }

private:
    void dismiss();

    AppModel& m_model;
    const MakerLinks m_links;
    const FirstRunWindow::OpenLink m_openLink;
    // Watches the window for its close and hands it on to `closed`; going with the presenter, it takes a
    // hand-over still pending along.
    std::unique_ptr<QObject> m_closeWatch;
    std::unique_ptr<QWidget> m_window;
};

} // namespace orrinel
