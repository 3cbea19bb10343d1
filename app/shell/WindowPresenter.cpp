/*
 * Builds top-level windows on demand and shows them again on later requests. The first present()
 * creates the window, fills it from the root view factory, centres it and stores it in m_window;
 * later calls only retitle, restore and raise it. setQuit() must therefore come before that first
 * call and addTitlebarAccessory() after it, since one is read while the window is built and the
 * other needs its tab widget. The free functions build the gear button and the padded holder that
 * can be passed as such an accessory.
 */
#include "app/shell/WindowPresenter.h"

#include "core/model/Orrinel.h"
#include "core/model/Strings.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace orrinel {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString settingsWord(std::string_view language) {
    return QString::fromStdString(Strings::settingsTab(language));
}

// Identifiers of the windows the application makes itself; any other active popup is the tray's popover.
constexpr std::array<std::string_view, 3> ownWindowIdentifiers{"main", "settings", "first-run"};

// The comparison is exact and case-sensitive against the objectName, which present() sets from the
// presenter's identifier.
bool isOwnWindow(const QWidget& window) {
    const QByteArray name = window.objectName().toUtf8();
    for (const std::string_view identifier : ownWindowIdentifiers) {
        if (std::string_view(name.constData(), static_cast<std::size_t>(name.size())) == identifier) {
            return true;
        }
    }
    return false;
}

} // namespace

WindowPresenter::WindowPresenter(QString identifier, QSize size, bool resizable, RootViewFactory rootView)
    : m_identifier(std::move(identifier)), m_size(size), m_resizable(resizable),
      m_rootView(std::move(rootView)) {}

WindowPresenter::~WindowPresenter() = default;

std::unique_ptr<WindowPresenter> WindowPresenter::makeMain(RootViewFactory rootView) {
    return std::make_unique<WindowPresenter>("main", QSize(780, 560), true, std::move(rootView));
}

std::unique_ptr<WindowPresenter> WindowPresenter::makeSettings(RootViewFactory rootView) {
    return std::make_unique<WindowPresenter>("settings", QSize(480, 620), false, std::move(rootView));
}

void WindowPresenter::present(const QString& title) {
    if (m_window) {
        m_window->setWindowTitle(title);
        // A minimized window comes back as it was; its view is not rebuilt.
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // CustomizeWindowHint drops the default title-bar buttons, so just the ones named here are
    // asked for; a fixed-size window gets no maximize button.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
    if (m_resizable) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    auto window = std::make_unique<QWidget>(nullptr, flags);
    window->setObjectName(m_identifier);
    if (m_quit) {
        auto* quit = new QAction(window.get());
        quit->setObjectName("quit-shortcut");
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        quit->setShortcutContext(Qt::WindowShortcut);
        // The handler is copied into the connection, so a later setQuit() does not change a window
        // already made.
        QObject::connect(quit, &QAction::triggered, window.get(), [quitting = m_quit] { quitting(); });
        window->addAction(quit);
    }
    window->setWindowTitle(title);
    // Closing hides the window; it is kept for the next present.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_rootView) {
        if (QWidget* root = m_rootView()) {
            layout->addWidget(root);
        }
    }
    if (m_resizable) {
        window->resize(m_size);
    } else {
        window->setFixedSize(m_size);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // With 1920 × 1080 available from the origin, the centre is (959, 539), and a 780 × 560
        // window lands at (569, 259).
        window->move(available.center() - QPoint(m_size.width() / 2, m_size.height() / 2));
    }
    // Stored once fully built: if the factory throws, m_window stays empty and the next call
    // starts afresh.
    m_window = std::move(window);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WindowPresenter::addTitlebarAccessory(std::unique_ptr<QWidget> view, int width) {
    if (!m_window || !view) {
        return;
    }
    auto* tabs = m_window->findChild<QTabWidget*>();
    // A second call finds the first accessory in the corner and leaves it there; the new view is
    // destroyed with its unique_ptr.
    if (!tabs || tabs->cornerWidget(Qt::TopRightCorner)) {
        return;
    }
    auto* frame = new QWidget;
    frame->setObjectName("settings-accessory");
    frame->setFixedSize(width, accessoryHeight);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout's parent frame takes ownership here, and the tab widget takes the frame below.
    layout->addWidget(view.release());
    tabs->setCornerWidget(frame, Qt::TopRightCorner);
    // A child added to a window already on screen stays hidden until it is shown.
    frame->show();
}

void WindowPresenter::closeMenuBarWindow() {
    // A popup opened from the popover (a context menu) sits above it; close down to the popover itself.
    for (int remaining = 8; remaining > 0; --remaining) {
        // A menu over the popover takes two passes, and the third finds no popup; the limit of 8
        // ends the loop even if a popup refuses to close.
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || isOwnWindow(*popup)) {
            return;
        }
        popup->close();
    }
}

QString WindowPresenter::settingsTitle(std::string_view language) {
    return fromUtf8(Orrinel::name) + " " + settingsWord(language);
}

void WindowPresenter::openSettings(WindowPresenter& settings, std::string_view language) {
    settings.present(settingsTitle(language));
}

std::unique_ptr<QWidget> settingsGearButton(std::string_view language, std::function<void()> openSettings,
                                            const QIcon& gearSymbol) {
    auto button = std::make_unique<QToolButton>();
    button->setObjectName("open-settings-gear");
    button->setAutoRaise(true);
    // Tab reaches the gear, but a click does not take the focus from the widget in use.
    button->setFocusPolicy(Qt::TabFocus);
    if (gearSymbol.isNull()) {
        // No gear in the icon theme: the gear character, at about the symbol's size.
        button->setText(QString::fromUtf8("\u2699"));
        QFont font = button->font();
        font.setPixelSize(18);
        button->setFont(font);
    } else {
        button->setIcon(gearSymbol);
        button->setIconSize(QSize(20, 20));
    }
    labelSettingsGear(*button, language);
    QObject::connect(button.get(), &QToolButton::clicked, button.get(), [open = std::move(openSettings)] {
        if (open) {
            open();
        }
    });
    return button;
}

// Can be called again on an existing gear to change its language, as it only replaces both texts.
void labelSettingsGear(QWidget& gear, std::string_view language) {
    const QString word = settingsWord(language);
    gear.setToolTip(word);
    gear.setAccessibleName(word);
}

std::unique_ptr<QWidget> settingsGearAccessory(std::unique_ptr<QWidget> gear) {
    auto stack = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(stack.get());
    // In a frame 64 wide, 26 on the right leaves 38 for the gear.
    layout->setContentsMargins(0, 0, 26, 0);
    layout->setSpacing(0);
    layout->addWidget(gear.release(), 0, Qt::AlignVCenter);
    return stack;
}

} // namespace orrinel
