/*
 * Tests the registry of curve classes that turns a stream or a file into a curve. Registering puts
 * a class at the front of the list, and loading asks each class in list order to read from the
 * stream's current position. A class that refuses the format hands the stream to the next one,
 * while any other error stops the search at once. The fixture empties the registry before each
 * test and rebuilds the saved one afterwards, so the tests see only the classes they register.
 */
#include "model/SplineFab.h"
#include "support/TempDir.h"
#include "support/TestCurve.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Built on TTestCurve with "ALPHA" passed to its constructor; ClassName is the name the registry
// lists.
class TAlphaCurve : public TTestCurve
{
public:
    TAlphaCurve()
        : TTestCurve("ALPHA")
    { }
    static QString ClassName() { return QStringLiteral("TAlphaCurve"); }
};

class TBetaCurve : public TTestCurve
{
public:
    TBetaCurve()
        : TTestCurve("BETA")
    { }
    static QString ClassName() { return QStringLiteral("TBetaCurve"); }
};

// Reads any input to its end and finds no point in it.
class TDrainCurve : public TTestCurve
{
public:
    static QString ClassName() { return QStringLiteral("TDrainCurve"); }
    // Clears and then reads the stream to its end, so the position is past everything; the later
    // test shows the next class still reads from the start.
    void LoadFromStream(QIODevice &stream) override
    {
        Clear();
        stream.readAll();
    }
};

// What a failed load raised: its message, and whether it was a format error.
struct TLoadError
{
    bool Format = false;
    QString Message;
};

// Handlers are tried in order, so a format exception is always caught by the first one; when
// nothing is thrown, a failure is recorded and an empty error with Format false is returned.
template<class Load> TLoadError ErrorOf(Load load)
{
    try {
        load();
    } catch (const SplineFileFormatException &e) {
        return { true, e.Message() };
    } catch (const SplineException &e) {
        return { false, e.Message() };
    }
    ADD_FAILURE() << "no exception";
    return {};
}

QStringList Names()
{
    QStringList names;
    for (const TSplineClass &c : SplineFabric::Classes())
        names << c.Name;
    return names;
}

// Each test starts with an empty registry and gives back the one it found.
class SplineFabTest : public testing::Test
{
protected:
    // Saves the registry in its current order and then empties it.
    void SetUp() override
    {
        FSaved = SplineFabric::Classes();
        for (const TSplineClass &c : FSaved)
            SplineFabric::Unregister(c.Name);
    }
    void TearDown() override
    {
        for (const TSplineClass &c : SplineFabric::Classes())
            SplineFabric::Unregister(c.Name);
        // Registering moves a class to the front, so the saved list is registered from back to
        // front: a saved [A, B] takes B, then A, and ends as [A, B] again.
        for (auto it = FSaved.crbegin(); it != FSaved.crend(); ++it)
            SplineFabric::Register(*it);
    }

    // Beta, then Alpha: registered the other way round.
    static void RegisterBoth()
    {
        SplineFabric::Register<TAlphaCurve>();
        SplineFabric::Register<TBetaCurve>();
    }

    QList<TSplineClass> FSaved;
};

} // namespace

TEST_F(SplineFabTest, RegisteringMovesAClassToTheFront)
{
    RegisterBoth();
    EXPECT_EQ(Names(), QStringList({ "TBetaCurve", "TAlphaCurve" }));
    // Registering Alpha a second time moves it to the front rather than adding a second entry.
    SplineFabric::Register<TAlphaCurve>();
    EXPECT_EQ(Names(), QStringList({ "TAlphaCurve", "TBetaCurve" }));
    SplineFabric::Unregister(QStringLiteral("TAlphaCurve"));
    EXPECT_EQ(Names(), QStringList({ "TBetaCurve" }));
}

TEST_F(SplineFabTest, StreamIsReadByTheFirstClassThatKnowsIt)
{
    RegisterBoth();
    QByteArray bytes = "junk before the curve|ALPHA\n0 0\n1 1\n2 0\nend\n";
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // Loading starts just after the '|', not at byte 0.
    const qint64 start = bytes.indexOf('|') + 1;
    stream.seek(start);
    // Beta refuses the format; Alpha reads from where Beta started.
    std::unique_ptr<TSplineApprox> curve = SplineFabric::LoadFromStream(stream);
    ASSERT_NE(dynamic_cast<TAlphaCurve *>(curve.get()), nullptr);
    EXPECT_DOUBLE_EQ(curve->Value(0.5), 0.6875);

    // A class that read nothing without error passes the input on unspent.
    SplineFabric::Register<TDrainCurve>();
    stream.seek(start);
    curve = SplineFabric::LoadFromStream(stream);
    ASSERT_NE(dynamic_cast<TAlphaCurve *>(curve.get()), nullptr);
    EXPECT_EQ(curve->Count(), 3);
}

TEST_F(SplineFabTest, EmptyCurveOfTheLastClassIsTheResult)
{
    RegisterBoth();
    QByteArray bytes = "ALPHA\nend\n";
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // Alpha reads the format but finds no points; the result is still its curve, empty.
    std::unique_ptr<TSplineApprox> curve = SplineFabric::LoadFromStream(stream);
    ASSERT_NE(dynamic_cast<TAlphaCurve *>(curve.get()), nullptr);
    EXPECT_TRUE(curve->IsEmpty());
}

TEST_F(SplineFabTest, NoClassCanReadIt)
{
    RegisterBoth();
    QByteArray bytes = "xx<spline/>";
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    stream.seek(2);
    try {
        SplineFabric::LoadFromStream(stream);
        FAIL() << "no exception";
    } catch (const SplineFileFormatException &e) {
        // The message lists the classes in registry order.
        EXPECT_EQ(e.Message(),
            QStringLiteral("SplineFabric: не удалось подобрать класс для загрузки из потока "
                           "среди TBetaCurve, TAlphaCurve"));
    }
    // After the failure the stream is back where the load began.
    EXPECT_EQ(stream.pos(), 2);

    TempDir dir;
    const QString name = dir.write(QStringLiteral("unknown.spl"), bytes);
    try {
        SplineFabric::LoadFromFile(name);
        FAIL() << "no exception";
    } catch (const SplineFileFormatException &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("SplineFabric: не удалось подобрать класс для ") + name
                + QStringLiteral(" из TBetaCurve, TAlphaCurve"));
    }
}

TEST_F(SplineFabTest, OtherErrorsPropagateAtOnce)
{
    // Alpha is registered last, so it is asked first.
    SplineFabric::Register<TBetaCurve>();
    SplineFabric::Register<TAlphaCurve>();
    // Alpha knows the format but the content is broken: Beta is not asked.
    QByteArray bytes = "ALPHA\n0 zero\nend\n";
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TLoadError error = ErrorOf([&] { SplineFabric::LoadFromStream(stream); });
    EXPECT_FALSE(error.Format);
    EXPECT_EQ(error.Message, QStringLiteral("bad point line: 0 zero"));
    // After the content error the stream is left at 0, where it started.
    EXPECT_EQ(stream.pos(), 0);

    // A missing file is no format question either.
    TempDir dir;
    const QString missing = dir.file(QStringLiteral("none.spl"));
    error = ErrorOf([&] { SplineFabric::LoadFromFile(missing); });
    EXPECT_FALSE(error.Format);
    EXPECT_EQ(error.Message, QStringLiteral("File not found ") + missing + u'!');
}

TEST_F(SplineFabTest, FileIsReadAndNamed)
{
    RegisterBoth();
    TempDir dir;
    const QString name = dir.write(QStringLiteral("a.spl"), "ALPHA\n1 2\n3 4\nend\n");
    std::unique_ptr<TSplineApprox> curve = SplineFabric::LoadFromFile(name);
    ASSERT_NE(dynamic_cast<TAlphaCurve *>(curve.get()), nullptr);
    // The loaded curve remembers the path it came from.
    EXPECT_EQ(curve->FileName(), name);
    EXPECT_DOUBLE_EQ(curve->Value(2), 3);
}

TEST_F(SplineFabTest, EmptyRegistryReadsNothing)
{
    QByteArray bytes = "ALPHA\nend\n";
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // With no class to ask, the load ends in a format error.
    EXPECT_TRUE(ErrorOf([&] { SplineFabric::LoadFromStream(stream); }).Format);
}
