#include "app/FileTools.h"
#include "model/SplineBinary.h"
#include "support/CurveFiles.h"
#include "support/TempDir.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

double DoubleAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<double>(bytes.constData() + offset);
}

// Same points, records and settings; the build state may differ.
void ExpectSameCurve(const TSplineApprox &a, const TSplineApprox &b)
{
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.Epsilon(), b.Epsilon());
    EXPECT_EQ(a.XLog(), b.XLog());
    EXPECT_EQ(a.YLog(), b.YLog());
    for (int i = 0; i < a.Count(); ++i) {
        const TSplinePoint &p = a.Point(i);
        const TSplinePoint &q = b.Point(i);
        EXPECT_TRUE(p.X == q.X && p.Y == q.Y && p.A == q.A && p.B == q.B && p.C == q.C && p.D == q.D) << i;
    }
}

} // namespace

TEST(SplineBinary, LayoutOfThreePointsOnALogarithmicXAxis)
{
    TSplineBinary curve;
    curve.SetXLog(true);
    curve.AddPoint(2, 30); // out of order: written as stored
    curve.AddPoint(0, 10);
    curve.AddPoint(1, 25);
    const QByteArray bytes = SavedBytes(curve);
    ASSERT_EQ(bytes.size(), 163);
    EXPECT_EQ(bytes.left(5), "ZTpl2");
    EXPECT_EQ(DoubleAt(bytes, 5), 1e-5);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 13), 3);
    EXPECT_EQ(bytes[17], 1);
    EXPECT_EQ(bytes[18], 0);
    // Insertion order with zero coefficients before the first evaluation...
    EXPECT_EQ(DoubleAt(bytes, 19), 2);
    EXPECT_EQ(DoubleAt(bytes, 19 + 8), 30);
    for (int f = 2; f < 6; ++f)
        EXPECT_EQ(DoubleAt(bytes, 19 + 8 * f), 0);
    EXPECT_EQ(DoubleAt(bytes, 19 + 48), 0);

    // ...sorted, with the coefficients the build made, after it.
    EXPECT_DOUBLE_EQ(curve.Value(10), 25);
    const QByteArray built = SavedBytes(curve);
    ASSERT_EQ(built.size(), 163);
    for (int i = 0; i < 3; ++i) {
        const TSplinePoint &p = curve.Point(i);
        const int at = 19 + 48 * i;
        EXPECT_EQ(DoubleAt(built, at), i);
        EXPECT_EQ(DoubleAt(built, at + 16), p.A);
        EXPECT_EQ(DoubleAt(built, at + 24), p.B);
        EXPECT_EQ(DoubleAt(built, at + 32), p.C);
        EXPECT_EQ(DoubleAt(built, at + 40), p.D);
    }
    EXPECT_NE(DoubleAt(built, 19 + 48 + 32), 0); // C of the middle point
}

TEST(SplineBinary, RoundTripThroughFileAndStream)
{
    TSplineBinary curve;
    curve.SetEpsilon(0.25);
    curve.SetYLog(true);
    for (double x : { 3.0, 0.1, 1.7, 2.2, 5.0 })
        curve.AddPoint(x, std::sin(x) / 3);
    curve.Value(1); // build, so the coefficients are non-zero

    TempDir dir;
    const QString name = dir.file(QStringLiteral("curve.spl"));
    curve.SaveToFile(name);
    EXPECT_EQ(curve.FileName(), name);
    TSplineBinary fromFile;
    fromFile.LoadFromFile(name);
    EXPECT_EQ(fromFile.FileName(), name);
    EXPECT_FALSE(fromFile.Built()); // coefficients come along but are recomputed
    ExpectSameCurve(curve, fromFile);
    for (double x = 0; x < 6; x += 0.3)
        EXPECT_EQ(fromFile.Value(x), curve.Value(x)) << x;

    // In a stream the curve starts where the stream stands and ends after its
    // last record, leaving what follows for the next reader.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write("prefix");
    curve.SaveToStream(stream);
    stream.write("tail");
    stream.seek(6);
    TSplineBinary fromStream;
    fromStream.LoadFromStream(stream);
    ExpectSameCurve(curve, fromStream);
    EXPECT_EQ(stream.readAll(), "tail");
}

TEST(SplineBinary, VersionsAndAxisFlags)
{
    // Version 1 has no flag bytes and always means linear axes.
    TSplineBinary curve;
    curve.SetXLog(true);
    curve.SetYLog(true);
    TByteStream v1(TCurveBytes("ZTpl1").Double(0.5).Int(2).Record(1, 2, 9, 9, 9, 9).Record(3, 4));
    curve.LoadFromStream(v1);
    EXPECT_FALSE(curve.XLog());
    EXPECT_FALSE(curve.YLog());
    EXPECT_EQ(curve.Epsilon(), 0.5);
    ASSERT_EQ(curve.Count(), 2);
    EXPECT_EQ(curve.Point(0).A, 9);
    EXPECT_DOUBLE_EQ(curve.Value(2), 3);
    // Rewritten, it becomes version 2 with both flags 0.
    const QByteArray v2 = SavedBytes(curve);
    EXPECT_EQ(v2.left(5), "ZTpl2");
    EXPECT_EQ(v2.size(), 19 + 2 * 48);
    EXPECT_EQ(v2.mid(17, 2), QByteArray(2, '\0'));

    // Any non-zero flag byte means logarithmic.
    TByteStream flags(TCurveBytes().Double(0).Int(0).Byte(7).Byte(0));
    curve.LoadFromStream(flags);
    EXPECT_TRUE(curve.XLog());
    EXPECT_FALSE(curve.YLog());
    EXPECT_TRUE(curve.IsEmpty());
}

TEST(SplineBinary, PointsAreTakenAsStored)
{
    // Closer than Epsilon, even the same x twice: AddPoint would drop them, a
    // binary file keeps them. Evaluation still works on what can carry a
    // spline; NaN coefficients play no part in it.
    TSplineBinary curve;
    TByteStream stream(TCurveBytes()
                           .Double(0.1)
                           .Int(4)
                           .Byte(0)
                           .Byte(0)
                           .Record(2, 4, NaN, NaN, NaN, NaN)
                           .Record(0, 0)
                           .Record(0.01, 5)
                           .Record(2, 7));
    curve.LoadFromStream(stream);
    ASSERT_EQ(curve.Count(), 4);
    EXPECT_EQ(curve.PointX(0), 2);
    EXPECT_TRUE(std::isfinite(curve.Value(1)));
    EXPECT_EQ(curve.Value(2), 4); // of the two at x = 2 the first stored counts
}

// Every broken file is refused as a format error, so the registry can go on,
// and the curve keeps what it held.
TEST(SplineBinary, BrokenFilesAreFormatErrorsAndChangeNothing)
{
    const QString unknown = QStringLiteral("Неизвестный формат сплайна!");
    const QString shortData = QStringLiteral("Сплайн повреждён: данные кончаются раньше, чем объявлено в заголовке!");
    const QByteArray oneRecord = TCurveBytes("").Record(1, 1);
    const TForeignInput cases[] = {
        { "empty", "", unknown },
        { "short magic", "ZTpl", unknown },
        { "magic in other case", TCurveBytes("ztpl2").Double(0).Int(0).Byte(0).Byte(0), unknown },
        { "unknown version", TCurveBytes("ZTpl3").Double(0).Int(0).Byte(0).Byte(0), unknown },
        { "xml", "<?xml version=\"1.0\"?><spline/>", unknown },
        { "header cut in the count", TCurveBytes().Double(0).Raw("\1\0"), shortData },
        { "version 2 without flags", TCurveBytes().Double(0).Int(0).Byte(0), shortData },
        { "version 1 header cut", TCurveBytes("ZTpl1").Double(0), shortData },
        { "fewer records than the count", TCurveBytes().Double(0).Int(3).Byte(0).Byte(0).Raw(oneRecord).Raw(oneRecord),
            shortData },
        { "last record cut", TCurveBytes("ZTpl1").Double(0).Int(2).Raw(oneRecord).Raw(oneRecord.left(47)), shortData },
        { "largest count, one record", TCurveBytes("ZTpl1").Double(0).Int(TSplineBinary::MaxPointCount).Raw(oneRecord),
            shortData },
        { "negative count", TCurveBytes("ZTpl1").Double(0).Int(-1).Raw(oneRecord),
            QStringLiteral("Сплайн повреждён: недопустимое число точек (-1)!") },
        { "absurd count", TCurveBytes("ZTpl1").Double(0).Int(TSplineBinary::MaxPointCount + 1),
            QStringLiteral("Сплайн повреждён: недопустимое число точек (1000001)!") },
        { "epsilon not a number", TCurveBytes().Double(NaN).Int(1).Byte(0).Byte(0).Raw(oneRecord),
            QStringLiteral("Сплайн повреждён: недопустимое значение epsilon (nan)!") },
        { "x infinite", TCurveBytes("ZTpl1").Double(0).Int(2).Raw(oneRecord).Record(Inf, 1),
            QStringLiteral("Сплайн повреждён: недопустимая координата точки 2 (inf; 1)!") },
        { "y not a number", TCurveBytes("ZTpl1").Double(0).Int(1).Record(1, NaN),
            QStringLiteral("Сплайн повреждён: недопустимая координата точки 1 (1; nan)!") },
    };

    TSplineBinary curve;
    curve.SetXLog(true);
    curve.AddPoint(0, 0);
    curve.AddPoint(1, 1);
    curve.SetFileName(QStringLiteral("kept.spl"));
    for (const TForeignInput &c : cases) {
        ExpectFormatError(curve, c);
        EXPECT_EQ(curve.Count(), 2) << c.Name;
        EXPECT_EQ(curve.Epsilon(), 1e-5) << c.Name;
        EXPECT_TRUE(curve.XLog()) << c.Name;
        EXPECT_EQ(curve.FileName(), QStringLiteral("kept.spl")) << c.Name;
    }
}

TEST(SplineBinary, FailedWritesAreReported)
{
    TSplineBinary curve;
    curve.AddPoint(1, 1);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    const TRaised raised = Raised([&] { curve.SaveToStream(readOnly); });
    EXPECT_TRUE(raised.Any);
    EXPECT_FALSE(raised.Format);
    EXPECT_TRUE(raised.Message.startsWith(QStringLiteral("Не удалось записать сплайн: ")))
        << raised.Message.toStdString();
}
