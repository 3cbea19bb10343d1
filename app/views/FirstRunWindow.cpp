/*
 * Builds the first-run view and the top-level window around it. The presenter creates the window
 * when the settings call for it, puts the view inside and fits the window to the view's height.
 * The view keeps the answers in its own members, seeds them when it is first shown, and render()
 * copies them into the controls along with the texts in the current language. Accepting writes the
 * answers into a copy of the settings, and the callback given to applySettings then dismisses the
 * window through the presenter. A close watch on the window reports its close either way.
 */
#include "app/views/FirstRunWindow.h"

#include "app/shell/AppModel.h"
#include "app/views/ViewStyle.h"
#include "core/model/Orrinel.h"
#include "core/model/Strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orrinel {
namespace {

using ViewStyle::qt;

QLabel* wrappingLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel* captionLabel(QWidget* parent) {
    QLabel* label = wrappingLabel(parent, ViewStyle::caption(parent->font()));
    ViewStyle::setTextColor(label, ViewStyle::secondaryText(parent->palette()));
    return label;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Hands a window's close on once the close has been handled, so that what runs then may open other windows.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(std::function<void()> closed) : m_closed(std::move(closed)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && m_closed) {
            // A filter sees the close before the window itself does, so a direct call would run
            // while the window is still open. Queuing it on this object lets the close finish
            // first, and drops the call if the watch is destroyed before then.
            QMetaObject::invokeMethod(this, m_closed, Qt::QueuedConnection);
        }
        // The event is passed on, not swallowed; otherwise the window would never close.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_closed;
};

} // namespace

FirstRunWindow::FirstRunWindow(AppModel& model, MakerLinks links, OpenLink openLink,
                               std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_model(model), m_links(std::move(links)), m_openLink(std::move(openLink)),
      m_dismiss(std::move(dismiss)) {
    setObjectName("first-run-view");
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    m_title = wrappingLabel(this, ViewStyle::callout(font(), ViewStyle::Weight::semibold));
    QFont titleFont = m_title->font();
    // Scaled from the widget's own font, so the title follows the desktop's font size: a 13 point
    // font gives a 15 point title.
    titleFont.setPointSizeF(font().pointSizeF() * 15.0 / 13.0);
    m_title->setFont(titleFont);
    m_title->setObjectName("first-run-title");
    layout->addWidget(m_title);
    m_promise = wrappingLabel(this, ViewStyle::callout(font()));
    layout->addWidget(m_promise);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    // Each question with its explanation right under it.
    const auto question = [&](const char* name, QLabel*& caption) {
        // Returns the check box and hands the caption back through the reference. The spacing of 4
        // inside a group against 14 between groups shows which explanation belongs to which
        // question.
        auto* group = new QVBoxLayout;
        group->setSpacing(4);
        auto* box = new QCheckBox(this);
        box->setObjectName(name);
        caption = captionLabel(this);
        group->addWidget(box);
        group->addWidget(caption);
        layout->addLayout(group);
        return box;
    };
    m_telemetry = question("first-run-telemetry", m_telemetryCaption);
    m_photos = question("first-run-photo-descriptions", m_photosCaption);
    m_photoWarning = wrappingLabel(this, ViewStyle::caption(font()));
    m_photoWarning->setObjectName("first-run-photo-warning");
    ViewStyle::setTextColor(m_photoWarning, QColor(0xd7, 0x26, 0x1e));
    layout->addWidget(m_photoWarning);
    layout->addStretch(1);
    connect(m_telemetry, &QCheckBox::toggled, this, [this](bool on) { m_telemetryEnabled = on; });
    // The photo answer needs a new render because the warning, and with it the window's height,
    // depends on it. The telemetry answer changes nothing else on show, so storing it is enough.
    connect(m_photos, &QCheckBox::toggled, this, [this](bool on) {
        m_describesPhotos = on;
        render();
    });

    auto* row = new QHBoxLayout;
    // Where the desktop has no program for a link, a line under the links says so rather than nothing
    // happening; the window grows to hold it.
    m_linkNotOpened = captionLabel(this);
    m_linkNotOpened->setObjectName("first-run-link-not-opened");
    m_linkNotOpened->hide();
    const auto open = [this](const QUrl& url) {
        const bool opened = m_openLink && m_openLink(url);
        // The two are equal exactly when the line has to change. A first failure (opened false,
        // line hidden) shows it, a second failure leaves it alone, and a later success hides it.
        // isVisibleTo() asks about the line's own state, whether or not the window is on screen.
        if (opened == m_linkNotOpened->isVisibleTo(this)) {
            m_linkNotOpened->setVisible(!opened);
            fitWindow();
        }
    };
    m_privacyLink = ViewStyle::linkButton("first-run-privacy-link", m_links.privacy, open, this);
    m_termsLink = ViewStyle::linkButton("first-run-terms-link", m_links.terms, open, this);
    m_accept = new QPushButton(this);
    m_accept->setObjectName("first-run-accept");
    // Qt lets Return press a default button only inside a QDialog. This is a plain widget, so
    // keyPressEvent() does the pressing.
    m_accept->setDefault(true);
    connect(m_accept, &QPushButton::clicked, this, &FirstRunWindow::accept);
    row->addWidget(m_privacyLink, 0, Qt::AlignVCenter);
    row->addWidget(m_termsLink, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_accept, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    layout->addWidget(m_linkNotOpened);

    // Comes after all the widgets exist, since render() touches nearly every one of them. Later
    // settings changes bring new texts, but not new answers: those are drawn from the members.
    render();
    connect(&m_model, &AppModel::settingsChanged, this, &FirstRunWindow::render);
}

void FirstRunWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again when a hidden window is shown, and seeding again would throw away
    // answers the user has already changed.
    if (!m_seeded) {
        m_seeded = true;
        seedChoices();
    }
}

void FirstRunWindow::keyPressEvent(QKeyEvent* event) {
    // Return presses "Get started" from any control that passes it on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_accept->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FirstRunWindow::seedChoices() {
    m_telemetryEnabled = m_model.settings().telemetryEnabled;
    // Not asked in this view; it is read here so that accept() writes back the value that was
    // already stored.
    m_automaticUpdates = m_model.settings().automaticUpdates;
    // The photo question is asked on, whatever the setting says.
    m_describesPhotos = true;
    render();
}

void FirstRunWindow::render() {
    const std::string& language = m_model.settings().language;
    m_title->setText(text(Strings::welcome(language)));
    m_promise->setText(text(Strings::privacyPromise(language)));
    m_telemetry->setText(text(Strings::sendUsageCounts(language)));
    m_telemetryCaption->setText(text(Strings::usageCountsExplanation(language)));
    m_photos->setText(text(Strings::betterPhotoNames(language)));
    m_photosCaption->setText(text(Strings::photoModelExplanation(language)));
    m_photoWarning->setText(text(Strings::withoutPhotoModel(language)));
    m_privacyLink->setText(text(Strings::privacy(language)));
    m_termsLink->setText(text(Strings::terms(language)));
    m_linkNotOpened->setText(text(Strings::linkCouldNotBeOpened(language)));
    m_accept->setText(text(Strings::getStarted(language)));
    {
        // setChecked() emits toggled when the value changes, and the photo handler calls render()
        // again. Blocking both boxes keeps a redraw from being taken for the user's click.
        const QSignalBlocker telemetry(m_telemetry);
        const QSignalBlocker photos(m_photos);
        m_telemetry->setChecked(m_telemetryEnabled);
        m_photos->setChecked(m_describesPhotos);
    }
    m_photoWarning->setVisible(!m_describesPhotos);
    fitWindow();
}

void FirstRunWindow::fitWindow() {
    QWidget* frame = window();
    // True while the view has no window around it, as during the render() in the constructor when
    // no parent is given. There is no frame to size yet, so the presenter calls fitWindow() again
    // once the view is in its window.
    if (frame == this) {
        return;
    }
    frame->setFixedSize(width, heightForWidth(width));
}

void FirstRunWindow::accept() {
    // A second press while the first is being stored would store the same answers again.
    if (m_accepting) {
        return;
    }
    m_accepting = true;
    // Starts from the settings as they are at this moment, so everything the view doesn't ask
    // about is kept.
    Settings settings = m_model.settings();
    settings.telemetryEnabled = m_telemetryEnabled;
    settings.automaticUpdates = m_automaticUpdates;
    settings.describesPhotos = m_describesPhotos;
    settings.hasSeenFirstRunNotice = true;
    // The callback takes the model and a copy of the dismissal instead of this view, so it needs
    // nothing from the view when it runs, and the dismissal may bring the view down.
    AppModel* model = &m_model;
    std::function<void()> dismiss = m_dismiss;
    model->applySettings(std::move(settings), [model, dismiss] {
        model->startUpdaterIfAllowed();
        if (dismiss) {
            dismiss();
        }
    });
}

FirstRunPresenter::FirstRunPresenter(AppModel& model, MakerLinks links, FirstRunWindow::OpenLink openLink,
                                     std::function<void()> closed)
    : m_model(model), m_links(std::move(links)), m_openLink(std::move(openLink)),
      m_closeWatch(std::make_unique<CloseWatch>(std::move(closed))) {}

FirstRunPresenter::FirstRunPresenter(AppModel& model, std::function<void()> closed)
    : FirstRunPresenter(
          model, MakerLinks::current(), [](const QUrl& url) { return QDesktopServices::openUrl(url); },
          std::move(closed)) {}

FirstRunPresenter::~FirstRunPresenter() = default;

void FirstRunPresenter::presentIfNeeded() {
    // A window closed by its close button is hidden but still held, so a later call stops here
    // although the notice wasn't marked as seen.
    if (m_model.settings().hasSeenFirstRunNotice || m_window) {
        return;
    }
    // Without a parent, the window is owned by the unique_ptr alone. The hints ask for a title bar
    // with a close button and leave out minimise and maximise.
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName("first-run");
    window->setWindowTitle(qt(Orrinel::name));
    // Closing only hides it: the window is kept, so no second one opens during this run.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->installEventFilter(m_closeWatch.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the layout makes it a child of the window, which then
    // deletes it.
    auto* view = new FirstRunWindow(m_model, m_links, m_openLink, [this] { dismiss(); });
    layout->addWidget(view);
    // Has to come before the centring below, which reads the window's final size: at 440 wide, the
    // left edge goes 220 to the left of the screen's centre.
    view->fitWindow();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    m_window = std::move(window);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void FirstRunPresenter::dismiss() {
    if (!m_window) {
        return;
    }
    // The dismissal comes from inside the window's own view: it goes once that call has returned.
    QWidget* window = m_window.release();
    window->close();
    window->deleteLater();
}

} // namespace orrinel
