#pragma once

// A temporary folder for one test, removed with its content afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempDir
{
public:
    TempDir();
    QString path() const { return FDir.path(); }
    // path + "/" + name
    QString file(const QString &name) const;
    // Writes bytes to a file below the folder, creating its folders.
    QString write(const QString &name, const QByteArray &data) const;

private:
    QTemporaryDir FDir;
};
