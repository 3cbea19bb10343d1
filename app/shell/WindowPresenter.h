#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

namespace orrinel {

// Opens one kind of window on demand, keeps it when the user closes it (closing only hides it) and brings the
// same window back on the next request, with its place, size and view state. One presenter per window kind
// for the life of the application.
class WindowPresenter {
public:
    // Makes the window's root view; called once, on the first present. The window takes ownership.
    using RootViewFactory = std::function<QWidget*()>;

    // Height of the main window's settings accessory, in device-independent pixels.
    static constexpr int accessoryHeight = 28;

    WindowPresenter(QString identifier, QSize size, bool resizable, RootViewFactory rootView);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // The main window ("main", 780 × 560, resizable) and the settings window ("settings", 480 × 620, fixed).
    static std::unique_ptr<WindowPresenter> makeMain(RootViewFactory rootView);
    static std::unique_ptr<WindowPresenter> makeSettings(RootViewFactory rootView);

    const QString& identifier() const { return m_identifier; }
    QSize size() const { return m_size; }
    bool isResizable() const { return m_resizable; }
    // None until the first present, then the same window for the life of the presenter.
    QWidget* window() const { return m_window.get(); }

    // What Ctrl+Q in the window runs (the Linux desktops' Quit keys), so that the application can be quit
    // without its tray icon. Set before the first present.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    // Titles the window and brings it to the front as the active window, making it (centred on the screen)
    // the first time.
    void present(const QString& title);

    // Puts `view` in a frame `width` × 28 at the right-hand end of the window's tab bar (Qt has no title-bar
    // accessory). Does nothing, and drops the view, when there is no window yet, the window has no tab bar or
    // the tab bar already carries an accessory.
    void addTitlebarAccessory(std::unique_ptr<QWidget> view, int width);

    // Closes the tray popover when it is the active popup, before another window opens; the application's
    // own windows are left as they are.
    static void closeMenuBarWindow();

    // The settings window's title: the product name, a space and the settings word for the language.
    static QString settingsTitle(std::string_view language);
    // Presents the settings window under its title for the language.
    static void openSettings(WindowPresenter& settings, std::string_view language);

private:
    QString m_identifier;
    QSize m_size;
    bool m_resizable;
    RootViewFactory m_rootView;
    std::function<void()> m_quit;
    std::unique_ptr<QWidget> m_window;
};

// The settings gear ("open-settings-gear"): a flat button with the gear symbol whose tooltip and accessible
// name are the settings word for the language; a click calls `openSettings`.
std::unique_ptr<QWidget> settingsGearButton(std::string_view language, std::function<void()> openSettings,
                                            const QIcon& gearSymbol);
// Gives the gear the tooltip and accessible name of the language.
void labelSettingsGear(QWidget& gear, std::string_view language);

// The main window's accessory as its callers attach it (width 64): the gear, centred, with 26 of padding on
// its right.
std::unique_ptr<QWidget> settingsGearAccessory(std::unique_ptr<QWidget> gear);

} // namespace orrinel
