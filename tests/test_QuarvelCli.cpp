// quarvel-cli run as a program over the bundled container: its commands, its
// errors, and the golden table of the bundled library.

#include "app/FloatFormat.h"
#include "model/SplineFab.h"
#include "model/SplineFormats.h"
#include "support/ProcessRun.h"
#include "model/SplineUnit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Build-defined paths locate the data container, the golden files and a curve file in the data
// sources.
const QString Container = QStringLiteral(QUARVEL_DATA_CONTAINER);
const QString GoldenTable = QStringLiteral(QUARVEL_TEST_DATA "/table.csv");
const QString GoldenDesign = QStringLiteral(QUARVEL_TEST_DATA "/design.txt");
const QString GoldenSweep = QStringLiteral(QUARVEL_TEST_DATA "/design-sweep.csv");
const QString CurveFile = QStringLiteral(QUARVEL_DATA_SOURCE "/Curves/QN-P35_fi.spl");

struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the built command-line program to completion and decodes both of its output streams as
// UTF-8.
TRun RunCli(const QStringList &arguments)
{
    const TProcessRun run = RunProcess(QStringLiteral(QUARVEL_CLI), arguments);
    return { run.ExitCode, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err) };
}

// The failure text shows the arguments, exit code and both streams, so any failed expectation
// shows the whole run.
std::string Describe(const QStringList &arguments, const TRun &run)
{
    return (
        arguments.join(u' ') + QStringLiteral(" -> exit %1\nout: %2\nerr: %3").arg(run.ExitCode).arg(run.Out, run.Err))
        .toStdString();
}

// The list is taken by value, so the data option is added to a copy and the caller's list stays
// unchanged.
QStringList WithData(QStringList arguments)
{
    return arguments << QStringLiteral("--data") << Container;
}

// Runs a command that must succeed and gives its output.
QString Output(const QStringList &arguments)
{
    const TRun run = RunCli(arguments);
    // `EXPECT` rather than `ASSERT`, so the output is still returned and later checks still run
    // after a failure.
    EXPECT_EQ(run.ExitCode, 0) << Describe(arguments, run);
    EXPECT_TRUE(run.Err.isEmpty()) << Describe(arguments, run);
    return run.Out;
}

// The value of "Key: value" in the output, without its unit.
double Field(const QString &output, const QString &key)
{
    // The key must start a line and the value runs only over digits, dots and minus, so "Flux:
    // 412.3 lm" gives 412.3 and the unit after the space is left out.
    const QRegularExpression line(QStringLiteral("^%1: ([-0-9.]+)").arg(key), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(output);
    EXPECT_TRUE(match.hasMatch()) << key.toStdString() << " in " << output.toStdString();
    return match.captured(1).toDouble();
}

// The output equals the golden file; QUARVEL_UPDATE_GOLDEN=1 rewrites it instead.
void ExpectGolden(const QString &out, const QString &golden)
{
    // Rewriting writes the actual output over the golden file and skips the comparison, so a
    // rewrite run never fails on the old content.
    if (qEnvironmentVariable("QUARVEL_UPDATE_GOLDEN") == u"1") {
        QFile file(golden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(out.toUtf8());
        GTEST_SKIP() << "rewrote " << golden.toStdString();
    }
    QFile file(golden);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "run with QUARVEL_UPDATE_GOLDEN=1 to write " << golden.toStdString();
    // The texts are compared as `std::string`s so that gtest prints both in full on a mismatch.
    EXPECT_EQ(out.toStdString(), QString::fromUtf8(file.readAll()).toStdString());
}

TEST(QuarvelCli, CalcAtTheDefaultWorkingPoint)
{
    const QString out = Output(WithData({ QStringLiteral("calc"), QStringLiteral("--led"), QStringLiteral("QN-P35") }));
    // The highest known bin, the nominal current (flux = bin flux), one LED, no temperature.
    EXPECT_TRUE(out.contains(QStringLiteral("\nBin: K5\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\nCount: 1\n"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Temperature"))) << out.toStdString();
    // Each figure must carry exactly one decimal and its unit.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\nFlux: \\d+\\.\\d lm\n")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\nPower: \\d+\\.\\d W\n")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\nEfficacy: \\d+\\.\\d lm/W\n")))) << out.toStdString();
    const double flux = Field(out, QStringLiteral("Flux"));
    const double power = Field(out, QStringLiteral("Power"));
    EXPECT_GT(flux, 100);
    EXPECT_GT(power, 0);
    // Efficacy is checked against the ratio of the printed flux and power, within 10 %, which
    // allows for their rounding.
    EXPECT_NEAR(Field(out, QStringLiteral("Efficacy")), flux / power, flux / power * 0.1);
}

TEST(QuarvelCli, CalcOptionsChangeTheWorkingPoint)
{
    const QStringList base { QStringLiteral("calc"), QStringLiteral("--led"), QStringLiteral("QN-P35") };
    const QString one = Output(WithData(base + QStringList { QStringLiteral("--current"), QStringLiteral("350") }));
    // Four LEDs at four times the current: four times the flux and power, the same voltage.
    const QString four = Output(WithData(
        base + QStringList { QStringLiteral("--current=1400,0"), QStringLiteral("--count"), QStringLiteral("4") }));
    EXPECT_EQ(Field(one, QStringLiteral("Current")), 350.0);
    // The 0.3 lm tolerance allows for the rounding to one decimal of each reading, multiplied by
    // four.
    EXPECT_NEAR(Field(four, QStringLiteral("Flux")), 4 * Field(one, QStringLiteral("Flux")), 0.3);
    // Voltage depends on the current per LED, which is 350 mA in both runs, so it must be exactly
    // equal.
    EXPECT_EQ(Field(four, QStringLiteral("Voltage")), Field(one, QStringLiteral("Voltage")));

    // A lower bin gives less; a hot LED gives less light and a lower voltage.
    const QString k2 = Output(WithData(base + QStringList { QStringLiteral("--bin"), QStringLiteral("k2") }));
    const QString k5 = Output(WithData(base));
    // The bin is printed as typed, in lower case, while the default printed "K5".
    EXPECT_TRUE(k2.contains(QStringLiteral("\nBin: k2\n"))) << k2.toStdString();
    EXPECT_LT(Field(k2, QStringLiteral("Flux")), Field(k5, QStringLiteral("Flux")));
    const QString hot = Output(WithData(base
        + QStringList {
            QStringLiteral("--current"), QStringLiteral("350"), QStringLiteral("--temp"), QStringLiteral("85") }));
    EXPECT_TRUE(hot.contains(QStringLiteral("\nTemperature: 85.0 °C\n"))) << hot.toStdString();
    EXPECT_LT(Field(hot, QStringLiteral("Flux")), Field(one, QStringLiteral("Flux")));
    EXPECT_LT(Field(hot, QStringLiteral("Voltage")), Field(one, QStringLiteral("Voltage")));
}

TEST(QuarvelCli, CurrentFromVoltageMeetsCalc)
{
    const QStringList led { QStringLiteral("--led"), QStringLiteral("QN-P35") };
    const QString calc = Output(WithData(QStringList { QStringLiteral("calc") } + led
        + QStringList { QStringLiteral("--current"), QStringLiteral("700") }));
    // The voltage is taken from calc's rounded output, which is why the current found from it may
    // be off by up to 15 mA.
    const QString voltage = QString::number(Field(calc, QStringLiteral("Voltage")));
    const QString direct
        = Output(WithData(QStringList { QStringLiteral("ifromu"), QStringLiteral("--voltage"), voltage } + led));
    EXPECT_NEAR(Field(direct, QStringLiteral("Current")), 700, 15) << direct.toStdString();
    // A series resistance takes part of the supply voltage: less current.
    const QString resisted = Output(WithData(QStringList { QStringLiteral("ifromu"), QStringLiteral("--voltage"),
                                                 voltage, QStringLiteral("--resistance"), QStringLiteral("0,5") }
        + led));
    EXPECT_LT(Field(resisted, QStringLiteral("Current")), Field(direct, QStringLiteral("Current")));
}

TEST(QuarvelCli, CurveValuesAreTheCurveFile)
{
    // Formats must be registered before the loader can read the curve file.
    RegisterCurveFormats();
    const auto curve = SplineFabric::LoadFromFile(CurveFile);
    // At least two points give a range from `XMin` to `XMax` whose midpoint is a real in-between
    // value.
    ASSERT_GE(curve->Count(), 2);
    const double mid = (curve->XMin() + curve->XMax()) / 2;
    // The curve command reads the file directly, with no data container; the midpoint is passed
    // with a comma and must come back with a dot.
    const QString out = Output({ QStringLiteral("curve"), CurveFile, QStringLiteral("350"), FloatToStr(mid, u',') });
    const QString expected
        = QStringLiteral("350 %1\n%2 %3\n")
              .arg(FloatToStr(curve->Value(350), u'.'), FloatToStr(mid, u'.'), FloatToStr(curve->Value(mid), u'.'));
    EXPECT_EQ(out, expected);
}

TEST(QuarvelCli, CheckReportHasSectionsAndSeverities)
{
    const QString out
        = Output(WithData({ QStringLiteral("check"), QStringLiteral("--led"), QStringLiteral("QN-P35") }));
    // Empty parts are dropped, so a trailing newline adds no line to check.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("[Общее]"));
    EXPECT_EQ(lines[1], QStringLiteral("ok: ПОДКЛЮЧЕН файл данных"));
    EXPECT_EQ(lines[2], QStringLiteral("ok: СИД НАЙДЕН в библиотеке"));
    // Every line is either a bracketed section header or one of four severity prefixes followed by
    // text.
    const QRegularExpression line(QStringLiteral("^(\\[.+\\]|(ok|warning|error|fatal): .+)$"));
    for (const QString &text : lines)
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("\nfatal: ")));
}

// The same report in English, line for line; an unknown language is a usage error.
TEST(QuarvelCli, CheckReportInEnglish)
{
    const QStringList check { QStringLiteral("check"), QStringLiteral("--led"), QStringLiteral("QN-P35") };
    const QStringList russian = Output(WithData(check)).split(u'\n');
    const QString out = Output(WithData(check + QStringList { QStringLiteral("--lang"), QStringLiteral("en") }));
    // No parts are skipped in either split, so the line counts compare the whole layout, blank
    // lines included.
    const QStringList lines = out.split(u'\n');
    ASSERT_EQ(lines.size(), russian.size());
    EXPECT_EQ(lines[0], QStringLiteral("[General]"));
    EXPECT_EQ(lines[2], QStringLiteral("ok: LED FOUND in the library"));
    // Only the library's own names (its groups) stay as the data has them.
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (const QString &line : lines) {
        if (line.contains(cyrillic)) {
            EXPECT_TRUE(line.contains(QStringLiteral(": ONE: ")) || line.contains(QStringLiteral(": SEVERAL: ")))
                << line.toStdString();
        }
    }

    const TRun run = RunCli(WithData(check + QStringList { QStringLiteral("--lang=de") }));
    // An unknown language is a usage error with exit code 2, and the error quotes the value.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.contains(QStringLiteral("\"de\""))) << run.Err.toStdString();
}

TEST(QuarvelCli, TableIsTheGoldenFile)
{
    const QString out = Output(WithData({ QStringLiteral("table") }));
    // The CSV header is checked before the golden comparison, so a wrong command shows up at once
    // even while rewriting.
    ASSERT_TRUE(out.startsWith(QStringLiteral("Name,FullName,")));
    ExpectGolden(out, GoldenTable);
}

// A luminaire of twelve QN-P35 at 700 mA on a 2 K/W heat sink in 35 °C air:
// the working point, the LEDs for 5000 lm, and the strings of a 24 V, 2.1 A driver.
TEST(QuarvelCli, DesignOfALuminaire)
{
    const QStringList design { QStringLiteral("design"), QStringLiteral("--led"), QStringLiteral("QN-P35"),
        QStringLiteral("--current"), QStringLiteral("700"), QStringLiteral("--ambient"), QStringLiteral("35"),
        QStringLiteral("--rth-sink"), QStringLiteral("2"), QStringLiteral("--count"), QStringLiteral("12") };
    const QString out = Output(WithData(design
        + QStringList { QStringLiteral("--rth-board=0,5"), QStringLiteral("--driver-eff"), QStringLiteral("0.88"),
            QStringLiteral("--optics"), QStringLiteral("0.92"), QStringLiteral("--target-flux"), QStringLiteral("5000"),
            QStringLiteral("--driver-voltage"), QStringLiteral("8:24"), QStringLiteral("--driver-current"),
            QStringLiteral("2100") }));
    ExpectGolden(out, GoldenDesign);
    // The figures hold together as the command reports them.
    const double power = Field(out, QStringLiteral("Electric power"));
    // System power is electric power over the driver efficiency of 0.88, and system flux is flux
    // times the 0.92 optics factor.
    EXPECT_NEAR(Field(out, QStringLiteral("System power")), power / 0.88, 0.01);
    EXPECT_NEAR(Field(out, QStringLiteral("System flux")), Field(out, QStringLiteral("Flux")) * 0.92, 0.1);
    // 12 LEDs at 0.7 A each: at 3.0 V this is 25.2 W.
    EXPECT_NEAR(power, 12 * 0.7 * Field(out, QStringLiteral("Voltage")), 0.05);
    EXPECT_GT(
        Field(out, QStringLiteral("Junction temperature")), Field(out, QStringLiteral("Solder point temperature")));

    const QString sweep = Output(
        WithData(design + QStringList { QStringLiteral("--csv"), QStringLiteral("--points"), QStringLiteral("16") }));
    ExpectGolden(sweep, GoldenSweep);

    // No string of twelve LEDs of about 3 V reaches 48 V.
    const QString none
        = Output(WithData(design + QStringList { QStringLiteral("--driver-voltage"), QStringLiteral("40:48") }));
    EXPECT_TRUE(none.contains(QStringLiteral("no arrangement fits"))) << none.toStdString();
}

TEST(QuarvelCli, ErrorsGiveOneLineAndAFailingExitCode)
{
    TempDir dir;
    // The explicit length 23 is the text without a terminator.
    const QString broken = dir.write(QStringLiteral("broken.container"), QByteArray("not a container at all\n", 23));
    const QString empty = dir.write(QStringLiteral("empty.container"), {});
    const QString folder = dir.file(QStringLiteral("folder.container"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One cell stored as it is ("B"): the name "a.spl" in UTF-16, 2 data bytes.
    const QString noLibrary
        = dir.write(QStringLiteral("nolibrary.container"), QByteArray("B\0\5\0a\0.\0s\0p\0l\0\2\0\0\0\0\0\0\0ZT", 24));
    const QString calc = QStringLiteral("calc");
    const QString led = QStringLiteral("--led");
    const QString design = QStringLiteral("design");
    const QString current = QStringLiteral("--current");
    const QString ambient = QStringLiteral("--ambient");
    const QString sink = QStringLiteral("--rth-sink");
    const struct
    {
        QStringList Arguments;
        QString Culprit;
    } cases[] = {
        { WithData({ calc, led, QStringLiteral("NO-SUCH-LED") }), QStringLiteral("NO-SUCH-LED") },
        { WithData({ QStringLiteral("check"), led, QStringLiteral("NO-SUCH-LED") }), QStringLiteral("NO-SUCH-LED") },
        { WithData({ calc, led, QStringLiteral("QN-P35"), QStringLiteral("--bin"), QStringLiteral("Z9") }),
            QStringLiteral("Z9") },
        { WithData({ calc, led, QStringLiteral("QN-P35"), QStringLiteral("--current"), QStringLiteral("abc") }),
            QStringLiteral("abc") },
        { WithData({ calc, led, QStringLiteral("QN-P35"), QStringLiteral("--current"), QStringLiteral("99999") }),
            QStringLiteral("99999") },
        { WithData({ calc, led, QStringLiteral("QN-P35"), QStringLiteral("--count"), QStringLiteral("0") }),
            QStringLiteral("--count") },
        { WithData({ QStringLiteral("ifromu"), led, QStringLiteral("QN-P35"), QStringLiteral("--voltage"),
              QStringLiteral("3.1.2") }),
            QStringLiteral("3.1.2") },
        { { calc, led, QStringLiteral("QN-P35"), QStringLiteral("--data"), dir.file(QStringLiteral("missing")) },
            QStringLiteral("missing") },
        { { QStringLiteral("table"), QStringLiteral("--data"), broken }, QStringLiteral("broken.container") },
        // What is wrong with a data file, in the program's words.
        { { QStringLiteral("table"), QStringLiteral("--data"), empty }, QStringLiteral("empty.container\" пуст") },
        { { QStringLiteral("table"), QStringLiteral("--data"), folder },
            QStringLiteral("folder.container\" - папка, а не файл") },
        { { QStringLiteral("table"), QStringLiteral("--data"), noLibrary },
            QStringLiteral("nolibrary.container\" нет библиотеки СИД (bins.xml)") },
        { { QStringLiteral("curve"), broken, QStringLiteral("1") }, QStringLiteral("broken.container") },
        { { QStringLiteral("curve"), CurveFile, QStringLiteral("x") }, QStringLiteral("\"x\"") },
        { { QStringLiteral("frobnicate") }, QStringLiteral("frobnicate") },
        // A luminaire whose heat sink cannot hold it, and inputs it cannot take.
        { WithData({ design, led, QStringLiteral("QN-P35"), current, QStringLiteral("700"), ambient,
              QStringLiteral("35"), sink, QStringLiteral("40"), QStringLiteral("--count"), QStringLiteral("12") }),
            QStringLiteral("flux-temperature curve's 126.0 °C") },
        { WithData(
              { design, led, QStringLiteral("QN-P35"), current, QStringLiteral("700"), sink, QStringLiteral("1") }),
            QStringLiteral("--ambient") },
        { WithData({ design, led, QStringLiteral("QN-P35"), current, QStringLiteral("700"), ambient,
              QStringLiteral("25"), sink, QStringLiteral("1"), QStringLiteral("--driver-eff"), QStringLiteral("90") }),
            QStringLiteral("--driver-eff") },
        { WithData(
              { design, led, QStringLiteral("QN-P35"), current, QStringLiteral("700"), ambient, QStringLiteral("25"),
                  sink, QStringLiteral("1"), QStringLiteral("--driver-voltage"), QStringLiteral("40:20") }),
            QStringLiteral("--driver-voltage") },
        { WithData({ design, led, QStringLiteral("QN-P35"), current, QStringLiteral("5000"), ambient,
              QStringLiteral("25"), sink, QStringLiteral("1") }),
            QStringLiteral("5000.0 mA") },
    };
    // Each failure must leave stdout empty, exit with a code above zero, and write one prefixed
    // line to stderr that names the culprit.
    for (const auto &c : cases) {
        const TRun run = RunCli(c.Arguments);
        EXPECT_GT(run.ExitCode, 0) << Describe(c.Arguments, run);
        EXPECT_TRUE(run.Out.isEmpty()) << Describe(c.Arguments, run);
        EXPECT_TRUE(run.Err.startsWith(QStringLiteral("quarvel-cli: "))) << Describe(c.Arguments, run);
        // Exactly one newline means the whole error is a single line.
        EXPECT_EQ(run.Err.count(u'\n'), 1) << Describe(c.Arguments, run);
        // The culprit is the offending value or option, or for data files the program's own
        // description of what is wrong.
        EXPECT_TRUE(run.Err.contains(c.Culprit)) << Describe(c.Arguments, run);
    }
}

} // namespace
