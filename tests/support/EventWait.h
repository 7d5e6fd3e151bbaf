#pragma once

// Bounded waits for tests of code that hands work to the interface thread:
// the event loop runs (posted events, timers, synchronized calls) meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Runs the event loop until condition holds or timeoutMs passed; the final
// answer of condition.
inline bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for ms.
inline void PumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
