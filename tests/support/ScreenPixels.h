#pragma once

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace orrinel::testing {

// What the window shows once the pending paints are done: the pixels its backing store holds, some of them
// moved rather than painted anew.
inline QImage shownPixels(QWidget* window) {
    QApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What painting the window afresh shows.
inline QImage freshPixels(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace orrinel::testing
