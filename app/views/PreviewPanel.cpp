/*
 * Shows one loaded file at a time in a window of its own, on a stack of three pages: an image,
 * read-only text, or the file's name with an Open button. showContent() keeps the content it is
 * given, picks the page from the type its body holds and empties the other pages. The Open button
 * later reads the path from that kept content and hands it to a replaceable opener. Texts that
 * depend on the language are set apart from the content, so either can change without the other.
 */
#include "app/views/PreviewPanel.h"

#include "app/shell/desktop/FileUrl.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orrinel {

// Draws an image as large as fits the widget, keeping its proportions and never enlarging it.
class FittedImage : public QWidget {
public:
    using QWidget::QWidget;

    void setImage(QImage image) {
        m_image = std::move(image);
        update();
    }
    const QImage& image() const { return m_image; }
    QSize sizeHint() const override {
        // Fitted into 900 by 700, then capped at the image's own size, because scaled() also
        // enlarges: 1800x700 gives 900x350, while 100x100 grows to 700x700 and is cut back to
        // 100x100.
        return m_image.isNull()
                   ? QSize(320, 240)
                   : m_image.size().scaled(900, 700, Qt::KeepAspectRatio).boundedTo(m_image.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize size = m_image.size();
        // Only an image that exceeds the widget in some direction is scaled. A 1000x500 image in a
        // 500x400 widget is drawn at 500x250, with 75 pixels left free above and below.
        if (size.width() > width() || size.height() > height()) {
            size.scale(this->size(), Qt::KeepAspectRatio);
        }
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

PreviewPanel::PreviewPanel(QWidget* parent)
    : QWidget(parent, Qt::Window), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("preview-window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    m_image = new FittedImage(m_pages);
    m_image->setObjectName(QStringLiteral("preview-image"));
    m_pages->addWidget(m_image);

    m_text = new QPlainTextEdit(m_pages);
    m_text->setObjectName(QStringLiteral("preview-text"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pages->addWidget(m_text);

    // One page serves both a file known only by its name and one that cannot be shown; they differ
    // only in whether m_cannotShow is visible.
    auto* other = new QWidget(m_pages);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->setContentsMargins(24, 24, 24, 24);
    otherLayout->setSpacing(12);
    otherLayout->addStretch();
    m_name = new QLabel(other);
    m_name->setObjectName(QStringLiteral("preview-name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.2);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    otherLayout->addWidget(m_name);
    m_cannotShow = new QLabel(other);
    m_cannotShow->setObjectName(QStringLiteral("preview-cannot-show"));
    m_cannotShow->setAlignment(Qt::AlignCenter);
    m_cannotShow->setWordWrap(true);
    m_cannotShow->hide();
    otherLayout->addWidget(m_cannotShow);
    m_open = new QPushButton(other);
    m_open->setObjectName(QStringLiteral("preview-open"));
    otherLayout->addWidget(m_open, 0, Qt::AlignHCenter);
    m_notOpened = new QLabel(other);
    m_notOpened->setObjectName(QStringLiteral("preview-not-opened"));
    m_notOpened->setAlignment(Qt::AlignCenter);
    m_notOpened->setWordWrap(true);
    m_notOpened->hide();
    otherLayout->addWidget(m_notOpened);
    otherLayout->addStretch();
    m_pages->addWidget(other);
    // The path is read at the click, so the button opens whatever content is shown then. With an
    // empty opener nothing is called and the message stays hidden.
    connect(m_open, &QPushButton::clicked, this, [this] {
        // Where the desktop has no program for the file, the window says so rather than nothing happening.
        m_notOpened->setVisible(m_opener && !m_opener(fileUrl(m_content.file)));
    });

    // Gives the labels and the button their first texts; an empty language makes the button read
    // "Open".
    setLanguage("");
    resize(720, 560);
}

QString PreviewPanel::openText(std::string_view language) {
    if (language == "de") {
        return QStringLiteral("Öffnen");
    }
    if (language == "fr") {
        return QStringLiteral("Ouvrir");
    }
    return QStringLiteral("Open");
}

void PreviewPanel::placeOver(const QWidget* opener) {
    // An opener that is null or hidden has no useful position, so the window is then centred on
    // the primary screen.
    const bool shown = opener && opener->isVisible();
    const QScreen* screen = shown ? opener->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QPoint centre = shown ? opener->frameGeometry().center() : available.center();
    // The frame's size is used, not the widget's, so that the title bar and borders count when the
    // window is kept on the screen.
    QRect place(QPoint(0, 0), frameGeometry().size());
    place.moveCenter(centre);
    // Kept on the screen; a window larger than the screen keeps its top-left corner on it.
    place.moveLeft(std::max(available.left(), std::min(place.left(), available.right() - place.width() + 1)));
    // QRect::bottom() is top + height - 1, hence the + 1. The outer max wins when the window is
    // too tall: with 1080 rows from 0 and a height of 1200, min gives at most -120 and max brings
    // it back to 0.
    place.moveTop(std::max(available.top(), std::min(place.top(), available.bottom() - place.height() + 1)));
    move(place.topLeft());
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewPanel::setLanguage(std::string language) {
    m_language = std::move(language);
    m_cannotShow->setText(ViewStyle::qt(Strings::previewUnavailable(m_language)));
    m_notOpened->setText(ViewStyle::qt(Strings::fileCouldNotBeOpened(m_language)));
    m_open->setText(openText(m_language));
    m_open->setAccessibleName(m_open->text());
}

void PreviewPanel::setOpener(Opener opener) {
    m_opener = std::move(opener);
}

// The content is stored first because the visitor below works on references into m_content. A
// failure message from the previous file is hidden, as it says nothing about this one.
void PreviewPanel::showContent(PreviewContent content) {
    m_content = std::move(content);
    m_notOpened->hide();
    setWindowTitle(m_content.displayName);
    m_name->setText(m_content.displayName);
    std::visit(
        [this](const auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, PreviewContent::Picture> ||
                          std::is_same_v<Body, PreviewContent::PdfPage>) {
                m_image->setImage(body.image);
                m_text->clear();
                m_pages->setCurrentWidget(m_image);
            } else if constexpr (std::is_same_v<Body, PreviewContent::Text>) {
                // Dropping the last image frees its pixels while another page is in front.
                m_image->setImage({});
                m_text->setPlainText(body.text);
                m_pages->setCurrentWidget(m_text);
            } else {
                m_image->setImage({});
                m_text->clear();
                m_cannotShow->setVisible(std::is_same_v<Body, PreviewContent::CannotShow>);
                // The page has no member of its own; it is reached as the parent of the name
                // label, which must therefore stay its direct child.
                m_pages->setCurrentWidget(m_name->parentWidget());
            }
        },
        m_content.body);
}

// Null unless the image page is in front.
QImage PreviewPanel::shownImage() const {
    return m_pages->currentWidget() == m_image ? m_image->image() : QImage();
}

} // namespace orrinel
