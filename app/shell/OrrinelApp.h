#pragma once

#include "app/shell/WindowPresenter.h"

#include <QIcon>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace orrinel {

// The top of the application: keeps the two window presenters for the life of the process and answers the
// reopen request (the user starts the application again while it runs).
class OrrinelApp : public QObject {
    Q_OBJECT

public:
    struct Parts {
        WindowPresenter::RootViewFactory mainRootView;
        WindowPresenter::RootViewFactory settingsRootView;
        // The applied settings' language, read each time a window is titled.
        std::function<std::string()> language;
        QIcon gearSymbol;
        // The application's quit, for Ctrl+Q in the main and the settings window.
        std::function<void()> quit;
    };

    // Width of the gear accessory on the main window, in device-independent pixels.
    static constexpr int gearAccessoryWidth = 64;

    explicit OrrinelApp(Parts parts, QObject* parent = nullptr);
    ~OrrinelApp() override;

    WindowPresenter& mainPresenter() { return *m_main; }
    WindowPresenter& settingsPresenter() { return *m_settings; }

    // Brings the application forward; when none of its windows is visible, presents the main window with its
    // settings gear. Always handled, so always true.
    bool reopen();

    // The main window titled with the product name, carrying the settings gear (attached once).
    void presentMainWindow();
    // The settings window titled for the applied language.
    void openSettings();
    // The gear takes the applied language's words, as every view does when the language changes.
    void relabelGear();

private:
    std::string language() const;
    // The gear once attached to the main window.
    QWidget* gear() const;

    Parts m_parts;
    std::unique_ptr<WindowPresenter> m_main;
    std::unique_ptr<WindowPresenter> m_settings;
};

} // namespace orrinel
