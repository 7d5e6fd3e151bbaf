#pragma once

// Ends the event loop once the watched widget has painted for the first time.
// The start-up benchmark runs the program (and its minimal peer) this way, to
// measure a whole run up to the first shown window.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

class TQuitAfterFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }
};
