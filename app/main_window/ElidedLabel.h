#pragma once

#include <QLabel>
#include <QString>

namespace orrinel {

// A one-line label that shortens its text with an ellipsis where asked (at the head for paths, in the middle
// for file names) instead of growing its window. The whole text stays its tooltip and accessible name.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_text; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_text;
};

} // namespace orrinel
