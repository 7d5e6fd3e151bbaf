#pragma once

// The process's data (container, library, picture caches) for benchmarks that
// need LEDs: a container written into a folder and opened afresh.

#include <QByteArray>
#include <QList>
#include <QString>

struct TBenchCell
{
    QString Name; // cell name, "\" separated
    QByteArray Data;
};

// Writes the cells as `folder`/`fileName` (packed as the writer finds
// smallest) and returns the path.
QString WriteBenchContainer(const QString &folder, const QString &fileName, const QList<TBenchCell> &cells);

// Forgets the process's data and opens it from the container file, with the
// curve formats registered.
void OpenBenchData(const QString &containerPath);
