/*
 * Tests the curve format registry. Registration keeps a fixed try order with the binary reader
 * first, and a file or stream goes to whichever reader accepts its content. When no reader accepts
 * it, the registry raises a format error and the stream is back where it was; a reader's own
 * non-format error reaches the caller unchanged. Each writer also refuses non-finite values before
 * touching the target file. The fixture registers the formats before every test and gives each
 * test a fresh temporary directory.
 */
#include "app/FileTools.h"
#include "model/SplineBinary.h"
#include "model/SplineFab.h"
#include "model/SplineFormats.h"
#include "model/SplineXML.h"
#include "support/CurveFiles.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Neither value can be written by any writer.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The registered class names in try order; the registry's failure messages end with this list.
const QString Classes = QStringLiteral("TSplineBinary, TSplineXML");

class SplineFormatsTest : public testing::Test
{
protected:
    void SetUp() override { RegisterCurveFormats(); }

    // Builds a curve of the requested class from the points, added through AddPoint in the given
    // order.
    template<class T> static std::unique_ptr<T> Curve(std::initializer_list<std::pair<double, double>> points)
    {
        auto curve = std::make_unique<T>();
        for (const auto &[x, y] : points)
            curve->AddPoint(x, y);
        return curve;
    }

    TempDir FDir;
};

} // namespace

TEST_F(SplineFormatsTest, BinaryIsTriedFirst)
{
    RegisterCurveFormats(); // again: the same order
    // Registering twice must neither duplicate nor reorder the entries, so exactly two names are
    // expected.
    QStringList names;
    for (const TSplineClass &c : SplineFabric::Classes())
        names << c.Name;
    EXPECT_EQ(names, QStringList({ "TSplineBinary", "TSplineXML" }));
}

TEST_F(SplineFormatsTest, RegistryFindsTheReader)
{
    const QString binaryName = FDir.file(QStringLiteral("binary.spl"));
    Curve<TSplineBinary>({ { 0, 1 }, { 1, 3 }, { 2, 2 } })->SaveToFile(binaryName);
    std::unique_ptr<TSplineApprox> curve = SplineFabric::LoadFromFile(binaryName);
    // The binary file is matched by the binary class, and the loaded curve records the file it
    // came from.
    ASSERT_NE(dynamic_cast<TSplineBinary *>(curve.get()), nullptr);
    EXPECT_EQ(curve->Count(), 3);
    EXPECT_EQ(curve->FileName(), binaryName);

    // An XML file starts "<?xml": the binary reader refuses it, the XML one reads it.
    const QString xmlName = FDir.file(QStringLiteral("xml.spl"));
    Curve<TSplineXML>({ { 0, 1 }, { 1, 3 } })->SaveToFile(xmlName);
    // Guards the premise of this part: the XML writer's output starts with the declaration.
    ASSERT_TRUE(ReadFileBytesW(xmlName).startsWith("<?xml"));
    curve = SplineFabric::LoadFromFile(xmlName);
    ASSERT_NE(dynamic_cast<TSplineXML *>(curve.get()), nullptr);
    EXPECT_EQ(curve->Count(), 2);
    EXPECT_EQ(curve->FileName(), xmlName);

    // From a stream, each reader starts where the stream stood.
    TByteStream stream("....<spline><point x=\"5\" y=\"6\"/></spline>");
    // Skips the four leading dots, so the reader must start at the stream's current position and
    // not at its start.
    stream.seek(4);
    curve = SplineFabric::LoadFromStream(stream);
    ASSERT_NE(dynamic_cast<TSplineXML *>(curve.get()), nullptr);
    EXPECT_EQ(curve->PointX(0), 5);

    // A curve document without points is read as an empty curve.
    TByteStream empty("<spline epsylon=\"1\"/>");
    curve = SplineFabric::LoadFromStream(empty);
    ASSERT_NE(dynamic_cast<TSplineXML *>(curve.get()), nullptr);
    EXPECT_TRUE(curve->IsEmpty());
    EXPECT_EQ(curve->Epsilon(), 1);
}

TEST_F(SplineFormatsTest, InputNeitherReaderTakes)
{
    // Each input is put after two junk bytes, with the stream positioned past them.
    const QByteArray inputs[] = {
        "",
        "plain text",
        "<curve/>",
        // A binary header whose records are missing is no XML document either.
        TCurveBytes().Double(0).Int(3).Byte(0).Byte(0).Record(1, 1),
        TCurveBytes("ZTpl1").Double(0).Int(-5),
    };
    for (const QByteArray &bytes : inputs) {
        TByteStream stream("xx" + bytes);
        stream.seek(2);
        // Both readers refuse every input, so the registry's own format error is expected.
        const TRaised raised = Raised([&] { SplineFabric::LoadFromStream(stream); });
        EXPECT_TRUE(raised.Format) << bytes.toHex().toStdString();
        EXPECT_EQ(raised.Message,
            QStringLiteral("SplineFabric: не удалось подобрать класс для загрузки из потока среди ") + Classes);
        // After every refusal the stream is back at the position it had when the load began.
        EXPECT_EQ(stream.pos(), 2);
    }
    // Loading from a file gives a message that names the file.
    const QString name = FDir.write(QStringLiteral("other.spl"), "<curve/>");
    EXPECT_EQ(Raised([&] { SplineFabric::LoadFromFile(name); }).Message,
        QStringLiteral("SplineFabric: не удалось подобрать класс для ") + name + QStringLiteral(" из ") + Classes);
}

TEST_F(SplineFormatsTest, BrokenCurveDocumentIsNotPassedOn)
{
    // A curve document with a bad number is the XML reader's to report.
    TByteStream stream("<spline><point x=\"1\" y=\"one\"/></spline>");
    const TRaised raised = Raised([&] { SplineFabric::LoadFromStream(stream); });
    // Not a format error, so the registry reports the XML reader's message instead of its own.
    EXPECT_FALSE(raised.Format);
    EXPECT_EQ(raised.Message, QStringLiteral("GetAttributeF: значение ключа y (one) не является вещественным числом!"));
    // The stream is back at its start even though the error came from inside the reader.
    EXPECT_EQ(stream.pos(), 0);
}

// A value no file could give back (the text form cannot even express it) is
// refused before anything is written, so an existing file stays as it was.
TEST_F(SplineFormatsTest, WritersRefuseNonFiniteValues)
{
    // Pre-existing content that every refused save must leave byte for byte as it was.
    const QString name = FDir.write(QStringLiteral("old.spl"), "old content");
    for (const TSplineClass &splineClass : SplineFabric::Classes()) {
        struct
        {
            double Epsilon, X, Y;
            const char *Message;
        } cases[] = {
            { 1e-5, NaN, 1, "недопустимая координата точки 2 (nan; 1)" },
            { 1e-5, 2, -Inf, "недопустимая координата точки 2 (2; -inf)" },
            { Inf, 2, 1, "недопустимое значение epsilon (inf)" },
        };
        for (const auto &c : cases) {
            // Every case runs once for each registered class, so each writer is checked.
            std::unique_ptr<TSplineApprox> curve = splineClass.Create();
            curve->AddPoint(0, 0);
            curve->AddPoint(c.X, c.Y);
            curve->SetEpsilon(c.Epsilon);
            const TRaised raised = Raised([&] { curve->SaveToFile(name); });
            EXPECT_FALSE(raised.Format);
            EXPECT_EQ(raised.Message, QStringLiteral("Сплайн нельзя записать: %1!").arg(QString::fromUtf8(c.Message)))
                << splineClass.Name.toStdString();
            EXPECT_EQ(ReadFileBytesW(name), "old content");
        }
    }
}
