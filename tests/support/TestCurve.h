#pragma once

// A curve class for tests, standing in for the curve file classes: a tag line,
// then "x y" lines in inner coordinates, then "end". Another tag is refused as
// a foreign format; a malformed line is a plain error. Points are stored as
// read, without the Epsilon check, as curve files are.

#include "model/SplineUnit.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <initializer_list>
#include <memory>
#include <utility>

class TTestCurve : public TSplineApprox
{
public:
    explicit TTestCurve(QByteArray tag = "CURVE")
        : FTag(std::move(tag))
    { }

    static QString ClassName() { return QStringLiteral("TTestCurve"); }

    void SaveToStream(QIODevice &stream) override
    {
        QByteArray text = FTag + '\n';
        for (int i = 0; i < Count(); ++i)
            text += QByteArray::number(PointX(i), 'g', 17) + ' ' + QByteArray::number(PointY(i), 'g', 17) + '\n';
        stream.write(text + "end\n");
    }

    void LoadFromStream(QIODevice &stream) override
    {
        if (stream.readLine().trimmed() != FTag)
            throw SplineFileFormatException(QStringLiteral("not a ") + QString::fromLatin1(FTag) + " curve");
        Clear();
        for (;;) {
            const QByteArray line = stream.readLine().trimmed();
            if (line == "end")
                return;
            const QList<QByteArray> parts = line.split(' ');
            bool okX = false;
            bool okY = false;
            TSplinePoint p;
            if (parts.size() == 2) {
                p.X = parts[0].toDouble(&okX);
                p.Y = parts[1].toDouble(&okY);
            }
            if (!okX || !okY)
                throw SplineException(QStringLiteral("bad point line: ") + QString::fromLatin1(line));
            AppendStoredPoint(p);
        }
    }

    // Stores a point as a curve file could carry it.
    void AppendStored(double x, double y)
    {
        TSplinePoint p;
        p.X = x;
        p.Y = y;
        AppendStoredPoint(p);
    }

private:
    QByteArray FTag;
};

// A curve through the points, added with AddPoint.
inline std::unique_ptr<TTestCurve> MakeCurve(std::initializer_list<std::pair<double, double>> points)
{
    auto curve = std::make_unique<TTestCurve>();
    for (const auto &[x, y] : points)
        curve->AddPoint(x, y);
    return curve;
}
