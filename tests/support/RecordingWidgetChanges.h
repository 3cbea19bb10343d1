#pragma once

#include <QEvent>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <map>

namespace orrinel::testing {

// Writes down what is done to a widget and the widgets inside it from now on: the names it gives them and
// the tooltips it sets, whether or not they differ from what was there.
class RecordingWidgetChanges : public QObject {
public:
    explicit RecordingWidgetChanges(QWidget* root) {
        watch(root);
        for (QWidget* inside : root->findChildren<QWidget*>()) {
            watch(inside);
        }
    }

    int renames = 0;
    int tooltips = 0;

    // Of the names that end in a number ("undo-3"), the numbers found, and how many names carry each.
    static std::map<int, int> numbersIn(const QWidget* root) {
        static const QRegularExpression numbered(QStringLiteral("^[a-z-]+-(\\d+)$"));
        std::map<int, int> numbers;
        for (const QWidget* inside : root->findChildren<QWidget*>()) {
            const auto match = numbered.match(inside->objectName());
            if (match.hasMatch()) {
                ++numbers[match.captured(1).toInt()];
            }
        }
        return numbers;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTipChange) {
            ++tooltips;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        connect(widget, &QObject::objectNameChanged, this, [this] { ++renames; });
    }
};

} // namespace orrinel::testing
