#pragma once

// The Qt part of the precompiled header: only targets that see Qt's headers get it.
#if __has_include(<QWidget>)
#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>
#endif
#if __has_include(<QTest>)
#include <QSignalSpy>
#include <QTest>
#endif
