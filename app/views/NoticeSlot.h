#pragma once

#include "app/views/NoticeLine.h"

#include <QWidget>

#include <optional>
#include <string>

class QVBoxLayout;

namespace orrinel {

// Where a tab shows its one-line notice: nothing, or one NoticeLine that is made anew only when the text
// changes, so that an unchanged notice keeps its widget while the model republishes.
class NoticeSlot : public QWidget {
public:
    explicit NoticeSlot(QWidget* parent = nullptr);

    void setNotice(const std::optional<std::string>& text);
    // The line shown now, else none.
    NoticeLine* line() const;

private:
    QVBoxLayout* m_layout;
    std::optional<std::string> m_shown;
};

} // namespace orrinel
