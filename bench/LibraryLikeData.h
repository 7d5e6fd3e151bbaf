#pragma once

// Files shaped like the program's reference data, for the container and codec
// benchmarks: the library XML, curve files in XML and binary form, notes.

#include <QByteArray>
#include <QList>
#include <QString>

struct TBenchFile
{
    QString Name; // cell name, "\" separated
    QByteArray Data;
};

// About `totalBytes` of files, the same for the same seed.
QList<TBenchFile> LibraryLikeFiles(qint64 totalBytes, quint32 seed = 1);
