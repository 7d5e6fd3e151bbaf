// The luminaire window's widget-free half on the bundled library: its inputs
// in the settings, the lines it shows, its warnings and the sweep as CSV.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "model/LedClassApp.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "windows/LuminaireModel.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const auto *const Bundled
    = testing::AddGlobalTestEnvironment(new TBundledDataEnvironment(QStringLiteral(QUARVEL_DATA_CONTAINER)));

std::unique_ptr<TAppLED> QNP35()
{
    auto led = std::make_unique<TAppLED>();
    led->SetFamily(QStringLiteral("QN-P35"));
    led->SetBin(QStringLiteral("K5"));
    return led;
}

bool HasLine(const QStringList &lines, const QString &start)
{
    for (const QString &line : lines)
        if (line.startsWith(start))
            return true;
    return false;
}

} // namespace

TEST(LuminaireModel, SettingsKeepTheInputsAndDropWhatTheInputsWouldNotTake)
{
    TempDir exe;
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    TSettings &settings = *MyApp->Settings;
    EXPECT_EQ(TLuminaireSettings::Read(&settings), TLuminaireSettings {});
    TLuminaireSettings mine;
    mine.Ambient = -12.5;
    mine.SinkResistance = 0.35;
    mine.BoardResistance = 1.2;
    mine.DriverEfficiency = 87;
    mine.OpticalEfficiency = 93;
    mine.TargetFlux = 12000;
    mine.DriverMinVoltage = 24;
    mine.DriverMaxVoltage = 48;
    mine.DriverCurrent = 1400;
    mine.Write(&settings);
    EXPECT_EQ(TLuminaireSettings::Read(&settings), mine);
    // Damaged or out-of-range values read as their defaults, the others stay.
    settings.WriteStrings("LuminaireDesign", { { "Ambient", "warm" }, { "DriverEff", "140" }, { "SinkRth", "-1" } });
    TLuminaireSettings expected = mine;
    expected.Ambient = TLuminaireSettings {}.Ambient;
    expected.DriverEfficiency = TLuminaireSettings {}.DriverEfficiency;
    expected.SinkResistance = TLuminaireSettings {}.SinkResistance;
    EXPECT_EQ(TLuminaireSettings::Read(&settings), expected);
    EXPECT_EQ(TLuminaireSettings::Read(nullptr), TLuminaireSettings {});
    QFile::remove(settings.AppDataFileName());
    delete MyApp;
    MyApp = nullptr;
}

TEST(LuminaireModel, TheViewOfAWorkingPoint)
{
    auto led = QNP35();
    led->SetCount(4);
    const float temp = 60;
    led->Temp = temp;
    TLuminaireSettings s;
    s.Ambient = 30;
    s.SinkResistance = 2;
    s.TargetFlux = 2000;
    s.DriverMinVoltage = 5;
    s.DriverMaxVoltage = 15;
    // Four LEDs sharing 2800 mA: 700 mA each.
    const TLuminaireView view = ComputeLuminaireView(*led, true, 2800, s, u',');
    EXPECT_EQ(view.Title, QStringLiteral("QN-P35, бин K5: 4 шт. по 700 мА"));
    EXPECT_TRUE(view.Warning.isEmpty()) << view.Warning.toStdString();
    ASSERT_FALSE(view.Results.isEmpty());
    EXPECT_TRUE(view.Results.first().startsWith(QStringLiteral("Температура перехода: ")))
        << view.Results.first().toStdString();
    EXPECT_TRUE(HasLine(view.Results, QStringLiteral("Запас до предельной температуры: ")));
    EXPECT_TRUE(HasLine(view.Results, QStringLiteral("Излучение: ")));
    EXPECT_TRUE(view.Sizing.startsWith(QStringLiteral("Для 2000 lm нужно "))) << view.Sizing.toStdString();
    // Four LEDs: four in one string (about 12 V) fits, two by two (about 6 V) too.
    ASSERT_EQ(view.Strings.size(), 2);
    EXPECT_TRUE(view.Strings[0].startsWith(QStringLiteral("4 посл. × 1 пар. (4 СИД): ")))
        << view.Strings[0].toStdString();
    EXPECT_TRUE(view.Strings[1].startsWith(QStringLiteral("2 посл. × 2 пар. (4 СИД): ")))
        << view.Strings[1].toStdString();
    ASSERT_TRUE(view.FluxPoint && view.TempPoint);
    EXPECT_EQ(view.FluxPoint->x(), 700);
    EXPECT_EQ(view.FluxCurve.size(), view.TempCurve.size());
    EXPECT_GE(view.FluxCurve.size(), 30u);
    // The main LED keeps its count and temperature.
    EXPECT_EQ(led->Count(), 4);
    EXPECT_EQ(led->Temp, temp);
}

TEST(LuminaireModel, WarningsSayWhatIsWrong)
{
    auto led = QNP35();
    TLuminaireSettings s;
    // No current in the main window yet.
    EXPECT_EQ(ComputeLuminaireView(*led, false, 0, s, u'.').Warning, QStringLiteral("Задайте ток в главном окне"));
    // A small mid-power LED in 85 °C air on 250 K/W: 108 °C, hotter than its
    // 105 °C, yet within its curve.
    TAppLED small;
    small.SetFamily(QStringLiteral("TLV-3014S"));
    small.SetBin(small.HighestKnownBin());
    s.Ambient = 85;
    s.SinkResistance = 250;
    const TLuminaireView hot = ComputeLuminaireView(small, true, 40, s, u'.');
    EXPECT_TRUE(hot.Warning.startsWith(QStringLiteral("Температура перехода выше предельной (105.0 °C) на 3.0 °C")))
        << hot.Warning.toStdString();
    EXPECT_FALSE(hot.Results.isEmpty());
    // A heat sink that cannot hold it: no results, the reason in red.
    s.Ambient = 25;
    s.SinkResistance = 60;
    const TLuminaireView over = ComputeLuminaireView(*led, true, 1500, s, u'.');
    EXPECT_TRUE(over.Warning.startsWith(QStringLiteral("Перегрев: температура выше диапазона")))
        << over.Warning.toStdString();
    EXPECT_TRUE(over.Results.isEmpty());
    EXPECT_FALSE(over.FluxPoint);
    // No string of one LED fits 20..30 V.
    s.SinkResistance = 2;
    s.Ambient = 25;
    s.DriverMinVoltage = 20;
    s.DriverMaxVoltage = 30;
    EXPECT_EQ(ComputeLuminaireView(*led, true, 700, s, u'.').Strings,
        QStringList { QStringLiteral("Ни одна схема включения не укладывается в 20..30 В") });
    s.DriverMinVoltage = 40;
    EXPECT_EQ(ComputeLuminaireView(*led, true, 700, s, u'.').Strings,
        QStringList { QStringLiteral("Диапазон напряжений драйвера задан неверно") });
}

TEST(LuminaireModel, SweepAsCsv)
{
    auto led = QNP35();
    TLuminaireSettings s;
    s.SinkResistance = 40; // the highest currents overheat
    const TLuminaireView view = ComputeLuminaireView(*led, true, 350, s, u',');
    const QStringList lines = LuminaireSweepCsv(view.Sweep, view.Units).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(view.Sweep.size()) + 1);
    EXPECT_EQ(lines[0],
        QStringLiteral("Ток СИД, мА,\"Температура перехода, °C\",\"Температура точки пайки, °C\","
                       "\"Поток светильника, lm\",\"Мощность от сети, Вт\",\"Эффективность, lm/Вт\",Замечание")
            .replace(QStringLiteral("Ток СИД, мА,"), QStringLiteral("\"Ток СИД, мА\",")));
    // Numbers with ".", whatever the window's separator; a point without a result says why.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("37.5,"))) << lines[1].toStdString();
    EXPECT_EQ(lines[1].count(u','), 6);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("1500.0,,,,,,Перегрев"))) << lines.last().toStdString();
}
