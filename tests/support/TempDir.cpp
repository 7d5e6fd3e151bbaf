/*
 * A test folder that hands out paths below itself and writes files there.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDir::TempDir() = default;

QString TempDir::file(const QString &name) const
{
    return FDir.path() + u'/' + name;
}

QString TempDir::write(const QString &name, const QByteArray &data) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Failing to open or a short write aborts the test process.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}
