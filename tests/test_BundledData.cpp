// The library the program ships with, as the build packs it: every LED binds
// and computes, every curve and picture reads, and no LED's check report
// stops on a fatal line.

#include "library/QVContainer.h"
#include "model/LedClassApp.h"
#include "model/LedThermal.h"
#include "model/LuminaireDesign.h"
#include "model/SplineFormats.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Shares one opened container across the suite: SetUpTestSuite runs once before the first test,
// and every test reads the GlobalLibrary it loads.
class BundledData : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterCurveFormats();
        // Checking the file exists first stops setup with a clear failure rather than opening a
        // missing container.
        ASSERT_TRUE(QFileInfo(QStringLiteral(QUARVEL_DATA_CONTAINER)).isFile());
        OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
    }
};

TEST_F(BundledData, EveryLedBindsWithItsCurvesAndPicture)
{
    ASSERT_NE(GlobalLibrary, nullptr);
    ASSERT_GT(GlobalLibrary->LedLibrary.Count(), 0);
    for (const TLedData &data : GlobalLibrary->LedLibrary.Leds) {
        SCOPED_TRACE(data.Name.toStdString());
        // Each LED gets a fresh TAppLED on the same container path, so no family or bin set for
        // one LED carries into the next.
        TAppLED led(QStringLiteral(QUARVEL_DATA_CONTAINER));
        ASSERT_NO_THROW(led.SetFamily(data.Name));
        ASSERT_NE(led.Data(), nullptr);
        ASSERT_FALSE(led.HighestKnownBin().isEmpty());
        // The highest known bin is used so BinFlux is checked against a bin name the LED reports
        // rather than an empty one.
        led.SetBin(led.HighestKnownBin());
        EXPECT_GT(led.BinFlux(), 0);

        // A named curve that does not load would leave its curve absent.
        EXPECT_EQ(led.HasIUCurve(), !led.Data()->CurveCurrentVoltage.isEmpty());
        EXPECT_EQ(led.HasFluxCurve(), !led.Data()->CurveLuxCurrent.isEmpty());
        EXPECT_EQ(led.HasTempCurve(), !led.Data()->CurveLuxTemp.isEmpty());
        EXPECT_EQ(led.HasAngleCurve(), !led.Data()->CurveLuxAngle.isEmpty());
        // Only these two VT modes need a VT curve to exist; other modes are not checked for one.
        if (led.VTMode() == vtmMultiply || led.VTMode() == vtmAdd) {
            EXPECT_NE(led.Curve(TLEDCurve::VT), nullptr);
        }
        EXPECT_TRUE(led.IsCalculable());
        EXPECT_GT(led.Flux(led.NominalCurrent()), 0);

        const TLEDBitmapsCacheItem *picture = nullptr;
        ASSERT_NO_THROW(picture = GetLEDPicture(led.Data()->Id));
        ASSERT_NE(picture, nullptr);
        // Every LED must get a cache entry, but its bitmap only has to be non-null when the record
        // names a picture or PNG.
        if (!led.Data()->Picture.isEmpty() || !led.Data()->PngPicture.isEmpty()) {
            EXPECT_FALSE(picture->Bitmap.isNull());
        }

        bool fatal = false;
        QString report;
        // The first callback gets each check line with its severity, the second each section
        // title; both feed one report printed on failure, and fatal latches once any line is
        // csFatal.
        led.CheckData(
            [&](const QString &text, TCheckSeverity severity) {
                fatal = fatal || severity == csFatal;
                report += text + u'\n';
            },
            [&](const QString &title) { report += u'[' + title + QStringLiteral("]\n"); });
        EXPECT_FALSE(fatal) << report.toStdString();
    }
}

// Every LED carries its thermal data, and one LED at its nominal current on a
// small heat sink settles below its junction limit.
TEST_F(BundledData, EveryLedHasThermalDataForTheLuminaireDesign)
{
    for (const TLedData &data : GlobalLibrary->LedLibrary.Leds) {
        SCOPED_TRACE(data.Name.toStdString());
        const TLedThermal thermal = TLedThermal::FromRecord(&data);
        EXPECT_TRUE(thermal.Problems.empty());
        // Both are tested as present before being dereferenced below, so a missing value stops
        // this LED instead of reading an empty one.
        ASSERT_TRUE(thermal.ThermalResistance && thermal.MaxJunctionTemp);
        EXPECT_GT(*thermal.ThermalResistance, 0);
        EXPECT_GE(*thermal.MaxJunctionTemp, 100);
        TAppLED led(QStringLiteral(QUARVEL_DATA_CONTAINER));
        led.SetFamily(data.Name);
        led.SetBin(led.HighestKnownBin());
        TLuminaireInputs in;
        in.Current = led.NominalCurrent();
        in.SinkResistance = 1;
        const TLuminaireResult r = TLuminaireDesign(led, thermal).Solve(in);
        ASSERT_TRUE(r.IsOk()) << int(r.Status);
        EXPECT_GT(r.JunctionTemp, 25);
        EXPECT_GT(r.JunctionMargin, 0);
        EXPECT_GT(r.RadiantEfficiency, 0.01);
        EXPECT_LT(r.RadiantEfficiency, 0.8);
    }
}

TEST_F(BundledData, EveryTagImageDecodes)
{
    ASSERT_NE(GlobalLibrary, nullptr);
    const int count = int(GlobalLibrary->TagsLibrary.Tags.size());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(GlobalLibrary->TagsLibrary.Tags[size_t(i)].Name.toStdString());
        QByteArray data;
        // Tags with no image bytes are skipped, so only tags that carry image data must decode to
        // a non-null bitmap.
        GetTagImageData(i, data);
        if (data.isEmpty())
            continue;
        ASSERT_NO_THROW(GetTagBitmap(i));
        EXPECT_FALSE(GetTagBitmap(i).isNull());
    }
}

} // namespace
