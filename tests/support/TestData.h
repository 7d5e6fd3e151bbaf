#pragma once

// Data containers that tests build: curve files in the binary format, cells
// written with the container writer, and the process's data (container,
// library, picture caches) opened from them afresh.

#include "TempDir.h"
#include "library/BitmapLoader.h"
#include "library/ContainerWriter.h"
#include "library/QVContainer.h"
#include "library/XMLSimpleParse.h"
#include "model/SplineBinary.h"
#include "model/SplineFormats.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

struct TTestCell
{
    QString Name;
    QByteArray Data;
};

// A binary curve file through the points.
inline QByteArray CurveFile(std::initializer_list<std::pair<double, double>> points)
{
    TSplineBinary curve;
    for (const auto &[x, y] : points)
        curve.AddPoint(x, y);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    curve.SaveToStream(buffer);
    return buffer.data();
}

// A PNG file of one opaque colour, as LED pictures and tag images are stored.
inline QByteArray SolidPng(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveBitmapToStream(image, buffer, ifPNG);
    return buffer.data();
}

// The container file holding the cells, packed as the writer finds smallest.
inline QByteArray ContainerBytes(const QList<TTestCell> &cells)
{
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    TContainerWriter writer(output);
    for (const TTestCell &cell : cells)
        writer.AddCell(cell.Name, cell.Data, TCellPacking::Smallest);
    return output.data();
}

// Forgets the process's data, writes the container below the folder and opens
// the data from it (curve formats registered). Returns the container's path.
inline QString OpenTestData(
    const TempDir &dir, const QList<TTestCell> &cells, const QString &name = QStringLiteral("Data.container"))
{
    RegisterCurveFormats();
    ResetGlobalDataForTesting();
    const QString path = dir.write(name, ContainerBytes(cells));
    // The program refuses a library of no LEDs as damaged; tests that give
    // their LEDs curves directly have it built before the open.
    for (const TTestCell &cell : cells) {
        if (TCustomDataContainer::NamesEqual(cell.Name, u"bins.xml")) {
            TXMLDoc doc;
            doc.LoadFromBytes(cell.Data);
            if (!TQuarvelLibrary::DescribesLeds(doc))
                CreateGlobalLibrary(doc);
        }
    }
    OpenDataContainer(path);
    return path;
}

// Data with a library of no LEDs: enough for LEDs that are given their curves directly.
inline void OpenEmptyTestData(const TempDir &dir)
{
    OpenTestData(dir, { { QStringLiteral("bins.xml"), "<library/>" } }, QStringLiteral("Empty.container"));
}

// For test programs whose LEDs are given their curves directly: every LED
// opens the process's data, so a library of no LEDs is opened once for the
// whole program (register with testing::AddGlobalTestEnvironment).
class TEmptyDataEnvironment : public testing::Environment
{
public:
    void SetUp() override { OpenEmptyTestData(FDir); }
    void TearDown() override { ResetGlobalDataForTesting(); }

private:
    TempDir FDir;
};

// For test programs on the data file the build packs: opened once for the
// whole program (register with testing::AddGlobalTestEnvironment).
class TBundledDataEnvironment : public testing::Environment
{
public:
    explicit TBundledDataEnvironment(QString path)
        : FPath(std::move(path))
    { }
    void SetUp() override
    {
        RegisterCurveFormats();
        ResetGlobalDataForTesting();
        OpenDataContainer(FPath);
    }
    void TearDown() override { ResetGlobalDataForTesting(); }

private:
    QString FPath;
};
