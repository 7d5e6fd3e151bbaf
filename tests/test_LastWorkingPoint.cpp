// The main window's last working point in the user's settings.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "support/TempDir.h"
#include "windows/LastWorkingPoint.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each test gets a fresh application whose settings point to a program file in its own temporary
// directory, so that the settings file belongs to that test.
class LastWorkingPoint : public testing::Test
{
protected:
    void SetUp() override
    {
        MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
        MyApp->Settings->SetProgramFileForTesting(FExe.file(QStringLiteral("quarvel")));
    }
    void TearDown() override
    {
        // The file is removed while MyApp still exists, because its name comes from the
        // application's settings.
        QFile::remove(Settings().AppDataFileName());
        delete MyApp;
        MyApp = nullptr;
    }
    static TSettings &Settings() { return *MyApp->Settings; }
    QByteArray FileText() const
    {
        // The raw bytes of the settings file, or empty bytes when it cannot be opened.
        QFile file(Settings().AppDataFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempDir FExe;
};

} // namespace

TEST_F(LastWorkingPoint, StoredAndReadBack)
{
    TLastWorkingPoint last;
    // Before anything is remembered there is no point to read.
    EXPECT_FALSE(TLastWorkingPoint::Read(&Settings()));

    TWorkingPoint point { QStringLiteral("QN-P35"), QStringLiteral("Ж4"), 350.5, std::nullopt, true };
    last.Remember(&Settings(), point);
    // The file holds a LastPoint section with CRLF lines. A missing temperature is written as an
    // empty value, and UseTemp true as 1.
    EXPECT_TRUE(FileText().contains("[LastPoint]\r\nLED=QN-P35\r\nBin=\xC6"
                                    "4\r\nCurrent=350.5\r\nTemp=\r\nUseTemp=1\r\n"))
        << FileText().toStdString();
    EXPECT_EQ(TLastWorkingPoint::Read(&Settings()), point);

    point.Temp = -40;
    point.UseTemp = false;
    last.Remember(&Settings(), point);
    EXPECT_EQ(TLastWorkingPoint::Read(&Settings()), point);
}

TEST_F(LastWorkingPoint, NothingStoredUntilThePointDiffersFromTheStart)
{
    TLastWorkingPoint last;
    const TWorkingPoint stored { QStringLiteral("QN-P35"), QStringLiteral("K4"), 700, 85, true };
    last.Remember(&Settings(), stored);

    // A start whose LED is gone shows no LED: that is not stored, nor is the
    // same point again, so the old point stays for a later start.
    TLastWorkingPoint next;
    // A baseline with no LED, then remembering that same empty point, writes nothing, so the point
    // stored earlier survives.
    next.SetBaseline({});
    next.Remember(&Settings(), {});
    EXPECT_EQ(TLastWorkingPoint::Read(&Settings()), stored);

    TWorkingPoint changed = stored;
    next.SetBaseline(stored);
    // Remembering a point equal to the baseline writes nothing. So the Bin another copy wrote in
    // between is still there after the second call.
    next.Remember(&Settings(), stored);
    Settings().WriteStrings("LastPoint", { { "Bin", "K9" } }); // another copy wrote meanwhile
    next.Remember(&Settings(), stored);
    EXPECT_EQ(TLastWorkingPoint::Read(&Settings())->Bin, QStringLiteral("K9"));
    changed.Current = 100;
    // Only a point that differs from the baseline is written, and then as a whole.
    next.Remember(&Settings(), changed);
    EXPECT_EQ(TLastWorkingPoint::Read(&Settings()), changed);
}

TEST_F(LastWorkingPoint, UnreadableValuesReadAsNone)
{
    // The LED text is trimmed, and a current, temperature or switch that cannot be read becomes
    // none or false, without losing the point.
    Settings().WriteStrings(
        "LastPoint", { { "LED", " QN-P35 " }, { "Current", "lots" }, { "Temp", "nan" }, { "UseTemp", "yes" } });
    const std::optional<TWorkingPoint> point = TLastWorkingPoint::Read(&Settings());
    ASSERT_TRUE(point);
    EXPECT_EQ(point->LED, QStringLiteral("QN-P35"));
    EXPECT_TRUE(point->Bin.isEmpty());
    EXPECT_FALSE(point->Current);
    EXPECT_FALSE(point->Temp);
    EXPECT_FALSE(point->UseTemp);

    // An empty LED name means no point at all, and so does missing settings.
    Settings().WriteStrings("LastPoint", { { "LED", "" } });
    EXPECT_FALSE(TLastWorkingPoint::Read(&Settings()));
    EXPECT_FALSE(TLastWorkingPoint::Read(nullptr));
}

TEST(RestoredValue, KeptOnlyWithinTheRangeAndItsTolerance)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        std::optional<double> stored;
        std::optional<double> expected;
    } cases[] = {
        { 350, 350 },
        { 20, 20 },
        { 17.5, 17.5 },
        { 17.4, std::nullopt },
        { 1002.5, 1002.5 },
        { 1002.6, std::nullopt },
        { std::nullopt, std::nullopt },
        { inf, std::nullopt },
    };
    // Range 20 to 1000 with tolerance 2.5, so values from 17.5 to 1002.5 are kept as they are.
    // Values outside that, infinity and none give none.
    for (const auto &c : cases)
        EXPECT_EQ(RestoredValue(c.stored, 20, 1000, 2.5), c.expected) << c.stored.value_or(-1);
}
