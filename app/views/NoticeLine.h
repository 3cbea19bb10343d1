#pragma once

#include <QLabel>

#include <string>

namespace orrinel {

// The one-line notice of a main-window tab: wraps rather than being cut off.
class NoticeLine : public QLabel {
public:
    explicit NoticeLine(const std::string& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace orrinel
