#include "app/FileTools.h"
#include "library/XMLSimpleParse.h"
#include "model/SplineXML.h"
#include "support/CurveFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The curve read from an XML text.
void Load(TSplineXML &curve, const QString &text)
{
    TByteStream stream(text.toUtf8());
    curve.LoadFromStream(stream);
}

} // namespace

TEST(SplineXML, WrittenLayout)
{
    TSplineXML curve;
    curve.SetXLog(true);
    curve.SetXMinValue(5); // never written
    curve.AddPoint(0.5, -2.25);
    curve.AddPoint(0, 1);
    EXPECT_EQ(SavedBytes(curve),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\r"
        "<spline epsylon=\"1E-005\" x-log=\"true\" y-log=\"false\">\n\r"
        "\t<point x=\"0.5\" y=\"-2.25\"/>\n\r"
        "\t<point x=\"0\" y=\"1\"/>\n\r"
        "</spline>");

    // A file is the same bytes, without a byte-order mark.
    TempDir dir;
    const QString name = dir.file(QStringLiteral("c.spl"));
    curve.SaveToFile(name);
    EXPECT_EQ(ReadFileBytesW(name), SavedBytes(curve));

    // No points: an empty root element.
    TSplineXML empty;
    EXPECT_TRUE(SavedBytes(empty).endsWith("<spline epsylon=\"1E-005\" x-log=\"false\" y-log=\"false\"/>"));
}

TEST(SplineXML, RoundTripThroughFileAndStream)
{
    TSplineXML curve;
    curve.SetEpsilon(0.001);
    curve.SetYLog(true);
    // Up to 15 significant digits survive the text exactly.
    for (double x : { 3.0, 0.125, 1.23456789012345, -2e-7, 1e20 })
        curve.AddPoint(x, -2 * x);
    TempDir dir;
    const QString name = dir.file(QStringLiteral("curve.spl"));
    curve.SaveToFile(name);
    TSplineXML back;
    back.SetXMinValue(-1); // a range the file does not carry is dropped
    back.LoadFromFile(name);
    EXPECT_EQ(back.FileName(), name);
    EXPECT_FALSE(back.HasXMin());
    EXPECT_EQ(back.Epsilon(), 0.001);
    EXPECT_FALSE(back.XLog());
    EXPECT_TRUE(back.YLog());
    ASSERT_EQ(back.Count(), curve.Count());
    for (int i = 0; i < curve.Count(); ++i) {
        EXPECT_EQ(back.PointX(i), curve.PointX(i)) << i;
        EXPECT_EQ(back.PointY(i), curve.PointY(i)) << i;
    }

    // From a stream: from its position to its end.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write("binary junk before");
    curve.SaveToStream(stream);
    stream.seek(18);
    TSplineXML fromStream;
    fromStream.LoadFromStream(stream);
    EXPECT_EQ(fromStream.Count(), curve.Count());
    EXPECT_TRUE(stream.atEnd());
}

TEST(SplineXML, ReadingRules)
{
    TSplineXML curve;
    // Names in any case, unknown elements and other nodes ignored, a comma as
    // decimal separator, booleans as the document model reads them, the
    // explicit range in outer coordinates, a point with blank content.
    Load(curve,
        QStringLiteral("<Spline EPSYLON=\"0,5\" x-log=\"YES\" y-log=\"on\">"
                       "<POINT x=\"1\" y=\"2\"/><note x=\"9\" y=\"9\"/><!-- <point x=\"7\" y=\"7\"/> -->"
                       "<x-max value=\"100\"/><point x=\"2,5\" y=\"3\"> </point><X-MIN value=\"10\"/>"
                       "<point/></Spline>"));
    EXPECT_EQ(curve.Epsilon(), 0.5);
    EXPECT_TRUE(curve.XLog());
    EXPECT_FALSE(curve.YLog());
    EXPECT_TRUE(curve.HasXMin());
    EXPECT_EQ(curve.XMin(), 10);
    EXPECT_EQ(curve.XMax(), 100);
    ASSERT_EQ(curve.Count(), 3);
    EXPECT_EQ(curve.PointX(1), 2.5);
    EXPECT_EQ(curve.PointX(2), 0); // missing attributes read as 0
    EXPECT_EQ(curve.PointY(2), 0);
    EXPECT_FALSE(curve.Built());

    // A point closer than epsilon to any read before it is dropped, whichever
    // side it lies on; exactly epsilon away is kept.
    Load(curve,
        QStringLiteral("<spline epsylon=\"0.25\"><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"1\"/>"
                       "<point x=\"0.875\" y=\"5\"/><point x=\"0.125\" y=\"5\"/><point x=\"1.2\" y=\"5\"/>"
                       "<point x=\"0.5\" y=\"2\"/><point x=\"0.25\" y=\"3\"/><point x=\"-0.25\" y=\"4\"/>"
                       "</spline>"));
    EXPECT_FALSE(curve.HasXMin());
    EXPECT_FALSE(curve.HasXMax());
    ASSERT_EQ(curve.Count(), 5);
    EXPECT_EQ(curve.PointY(2), 2);
    EXPECT_EQ(curve.PointY(3), 3);
    EXPECT_EQ(curve.PointY(4), 4);

    // Without "epsylon" the epsilon is 0 and even repeated x values stay.
    Load(curve, QStringLiteral("<spline><point x=\"1\" y=\"1\"/><point x=\"1\" y=\"2\"/></spline>"));
    EXPECT_EQ(curve.Epsilon(), 0);
    EXPECT_EQ(curve.Count(), 2);
    EXPECT_FALSE(curve.XLog());
}

// Not a curve document: a format error, and the curve keeps what it held.
TEST(SplineXML, ForeignDocumentsAreFormatErrors)
{
    const QString noRoot = QStringLiteral("Неверный формат!");
    const QString otherRoot = QStringLiteral("Неверный формат XML!");
    const TForeignInput cases[] = {
        { "empty", "", noRoot },
        { "plain text", "spline", noRoot },
        { "declaration only", "<?xml version=\"1.0\"?>", noRoot },
        { "two top-level elements", "<spline/><spline/>", noRoot },
        { "comment beside the root", "<spline/><!-- c -->", noRoot },
        { "other root", "<?xml version=\"1.0\"?><curve><point x=\"1\" y=\"1\"/></curve>", otherRoot },
        { "binary curve", TCurveBytes().Double(0).Int(1).Byte(0).Byte(0).Record(1, 1), noRoot },
        { "root name with a prefix", "<q:spline/>", otherRoot },
    };
    TSplineXML curve;
    curve.AddPoint(1, 1);
    curve.SetXMaxValue(3);
    curve.SetFileName(QStringLiteral("kept.spl"));
    for (const TForeignInput &c : cases) {
        ExpectFormatError(curve, c);
        EXPECT_EQ(curve.Count(), 1) << c.Name;
        EXPECT_TRUE(curve.HasXMax()) << c.Name;
        EXPECT_EQ(curve.FileName(), QStringLiteral("kept.spl")) << c.Name;
    }
}

TEST(SplineXML, BadNumbersAreConversionErrorsAndChangeNothing)
{
    TSplineXML curve;
    curve.AddPoint(1, 1);
    for (const char *value : { "abc", "NAN", "INF", "1E400", "1.5.5" }) {
        const QString text = QStringLiteral("<spline epsylon=\"0\"><point x=\"2\" y=\"2\"/><point x=\"%1\" y=\"1\"/>"
                                            "</spline>")
                                 .arg(QLatin1StringView(value));
        const TRaised raised = Raised([&] { Load(curve, text); });
        EXPECT_TRUE(raised.Any) << value;
        EXPECT_FALSE(raised.Format) << value; // the registry must not try another class
        EXPECT_EQ(raised.Message,
            QStringLiteral("GetAttributeF: значение ключа x (%1) не является вещественным числом!")
                .arg(QLatin1StringView(value)));
        ASSERT_EQ(curve.Count(), 1);
        EXPECT_EQ(curve.PointX(0), 1);
    }
    EXPECT_FALSE(Raised([&] { Load(curve, QStringLiteral("<spline epsylon=\"x\"/>")); }).Format);
}

TEST(SplineXML, WriterRefusesNumbersThatWouldNotReadBack)
{
    // 15 digits round the largest double up, beyond the range a reader takes.
    TSplineXML curve;
    Load(curve, QStringLiteral("<spline><point x=\"0\" y=\"1.7976931348623157E308\"/></spline>"));
    ASSERT_EQ(curve.Count(), 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const TRaised raised = Raised([&] { curve.SaveToStream(buffer); });
    EXPECT_FALSE(raised.Format);
    EXPECT_EQ(raised.Message,
        QStringLiteral("Сплайн нельзя записать в XML: число 1.79769313486232E308 вне допустимого диапазона!"));
    EXPECT_TRUE(buffer.data().isEmpty());
}
