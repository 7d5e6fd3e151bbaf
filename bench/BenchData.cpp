/*
 * Writes benchmark cells into a container file and reopens the process's data from such a file;
 * the path that writing returns is the one opening takes.
 */
#include "BenchData.h"

#include "library/ContainerWriter.h"
#include "library/QVContainer.h"
#include "model/SplineFormats.h"

#include <QFile>

#include <stdexcept>

QString WriteBenchContainer(const QString &folder, const QString &fileName, const QList<TBenchCell> &cells)
{
    const QString path = folder + u'/' + fileName;
    QFile file(path);
    // Truncate makes a rerun under the same name replace the old file instead of extending it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the benchmark's container");
    TContainerWriter writer(file);
    for (const TBenchCell &cell : cells)
        writer.AddCell(cell.Name, cell.Data, TCellPacking::Smallest);
    return path;
}

void OpenBenchData(const QString &containerPath)
{
    RegisterCurveFormats();
    ResetGlobalDataForTesting();
    OpenDataContainer(containerPath);
}
