#pragma once

// A stand-in desktop for tests of opening web addresses and files: an
// "xdg-open" script, first on the PATH while the object lives, that records
// each argument it is given as one line of a file.

#include "TempDir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <cstdlib>

class FakeShell
{
public:
    FakeShell()
        : FOldPath(qgetenv("PATH"))
    {
        const QString log = FDir.file(QStringLiteral("opened.txt"));
        const QString script = FDir.write(
            QStringLiteral("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(log) + "'\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv("PATH", (QFile::encodeName(FDir.file(QStringLiteral("bin"))) + ':' + FOldPath).constData(), 1);
    }
    ~FakeShell() { ::setenv("PATH", FOldPath.constData(), 1); }
    FakeShell(const FakeShell &) = delete;
    FakeShell &operator=(const FakeShell &) = delete;

    // The arguments recorded so far, waiting up to the timeout until there are
    // at least `count` of them (the script runs detached).
    QStringList Opened(int count = 1, int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            QStringList lines;
            QFile file(FDir.file(QStringLiteral("opened.txt")));
            if (file.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() >= count || deadline.hasExpired())
                return lines;
            QThread::msleep(20);
        }
    }

private:
    TempDir FDir;
    QByteArray FOldPath;
};
