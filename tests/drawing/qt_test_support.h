// Makes the QGuiApplication that fonts and painting need, once per test program.
#pragma once

#include <QGuiApplication>

inline void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "drawing_qt_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}
