#pragma once

// What the screenshot programs share: letting the windows lay themselves out and paint before a
// grab.

#include <QCoreApplication>
#include <QTest>

inline void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(50);
    }
}
