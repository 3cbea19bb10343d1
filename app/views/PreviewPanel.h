#pragma once

#include "app/views/PreviewContent.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace orrinel {

class FittedImage;

// The one window in which previews show: a picture or PDF page scaled to fit, a text read-only, or for any
// other file its name and a button that hands it to the desktop's default application; a picture or PDF that
// cannot be shown adds a line saying so, and so does a file that no program on the desktop could open.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // Hands the file on and says whether the desktop had a program for it.
    using Opener = std::function<bool(const QUrl&)>;

    explicit PreviewPanel(QWidget* parent = nullptr);

    void setLanguage(std::string language);
    // How "Open" hands a file on; the desktop's default application unless a test says otherwise.
    void setOpener(Opener opener);
    void showContent(PreviewContent content);

    const PreviewContent& content() const { return m_content; }
    // The picture or page as shown, before scaling to the window; null for text and other files.
    QImage shownImage() const;

    // The text of the "Open" button, in the language's wording.
    static QString openText(std::string_view language);

    // Centres the window on the window that asked for the preview (on the screen when there is none),
    // kept inside that screen.
    void placeOver(const QWidget* opener);

protected:
    // Escape closes the preview, as a preview closes everywhere else.
    void keyPressEvent(QKeyEvent* event) override;

private:
    PreviewContent m_content;
    std::string m_language;
    Opener m_opener;
    QStackedWidget* m_pages;
    FittedImage* m_image;
    QPlainTextEdit* m_text;
    QLabel* m_name;
    QLabel* m_cannotShow;
    QPushButton* m_open;
    QLabel* m_notOpened;
};

} // namespace orrinel
