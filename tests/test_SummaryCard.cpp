/*
 * Tests the LED summary card: the item list built from an LED, its sections and their rows with
 * doubt and bad marks, and flux rows taken from library bins. It also covers the formatting
 * helpers for numbers, marks, the title font size, the base size and the proposed file name. Each
 * list test opens its own test data in a temporary directory, and the fixture resets the global
 * data afterwards. SectionOf cuts the flat item list into the rows under one heading.
 */
#include "model/LEDClass.h"
#include "support/TempDir.h"
#include "support/TestCurve.h"
#include "support/TestData.h"
#include "windows/SummaryCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lets gtest print QString values as readable text in failure messages.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Prints an item's kind and mark as numbers, with its label and value quoted.
static void PrintTo(const TCardItem &item, std::ostream *os)
{
    *os << "{" << int(item.Kind) << ", \"" << item.Label.toStdString() << "\", \"" << item.Value.toStdString() << "\", "
        << int(item.Mark) << "}";
}

namespace {

// 3.0 V at the nominal 350 mA; flux defined from −40 to 126 °C; −0.002 V/°C from 25 °C.
std::unique_ptr<TLED> MakeLED(bool withIU)
{
    auto led = std::make_unique<TLED>();
    // Without the current-voltage curve, the voltage rows and the low-end coefficient cannot be
    // derived.
    if (withIU)
        led->SetCurve(TLEDCurve::IU, MakeCurve({ { 2.6, 0 }, { 2.8, 150 }, { 3.0, 350 }, { 3.2, 700 } }));
    led->SetCurve(TLEDCurve::FI, MakeCurve({ { 0, 0 }, { 350, 100 }, { 700, 185 }, { 1000, 240 } }));
    led->SetCurve(
        TLEDCurve::FT, MakeCurve({ { -40, 1.15 }, { 25, 1.0 }, { 85, 0.75 }, { 125, 0.6 } })); // defined to 126 °C
    led->SelectBin(TBinInfo { QStringLiteral("R2"), 100.0f, true });
    led->SetUnits(QStringLiteral("lm"));
    led->SetVTDependency(vtmLinear, -0.002f, 25);
    return led;
}

// A blank spacer item with no label, value or mark.
const TCardItem Gap { TCardItem::Gap, QString(), QString(), cmNone };

// Labels and values are taken as UTF-8 so that the Cyrillic text compares correctly.
TCardItem Row(const char *label, const char *value, TCardMark mark = cmNone)
{
    return { TCardItem::Row, QString::fromUtf8(label), QString::fromUtf8(value), mark };
}

// The items from the section's heading to the next heading.
QList<TCardItem> SectionOf(const QList<TCardItem> &items, const QString &title)
{
    // Headings are never collected, and items before the first heading are skipped. A later
    // heading with the same title resumes collection.
    QList<TCardItem> section;
    bool in = false;
    for (const TCardItem &item : items) {
        if (item.Kind == TCardItem::Section) {
            in = item.Label == title;
            continue;
        }
        if (in)
            section << item;
    }
    return section;
}

class SummaryCardData : public testing::Test
{
protected:
    // Clears the data opened by a test so that its library does not leak into the next test.
    void TearDown() override { ResetGlobalDataForTesting(); }
    TempDir FDir;
};

} // namespace

TEST_F(SummaryCardData, VoltageCoefficientsAtBothEndsOfTheRange)
{
    OpenEmptyTestData(FDir);
    auto led = MakeLED(true);
    const QList<TCardItem> items = SummaryCardItems(*led, u'.');
    // The coefficients fit the linear dependency: 3.0 − 0.002·(−40 − 25) = 3.13 and 3.13 / 3.0 ≈
    // 1.043 gives "1.04"; at 126 °C, 2.798 / 3.0 ≈ 0.933 gives "0.93".
    EXPECT_EQ(SectionOf(items, QStringLiteral("Температурная зависимость ВАХ")),
        (QList<TCardItem> { Row("Номинал, C", "25.0"), Gap, Row("определена от, C", "-40.0"),
            Row("коэффициент", "1.04"), Gap, Row("определена до, C", "126.0"), Row("коэффициент", "0.93"), Gap }));
    // Building the card does not switch the LED's temperature use on.
    EXPECT_FALSE(led->UseTemp());
    EXPECT_EQ(SectionOf(items, QStringLiteral("Напряжение")),
        (QList<TCardItem> { Row("минимум, В", "2.6"), Row("номинал, В", "3.0"), Row("максимум, В", "3.2") }));
    // The FI curve's range of 0 to 1000 mA and the 350 mA nominal are shown in amperes.
    EXPECT_EQ(SectionOf(items, QStringLiteral("Ток")),
        (QList<TCardItem> { Row("минимум, А", "0.0"), Row("номинал, А", "0.35"), Row("максимум, А", "1.0") }));
}

TEST_F(SummaryCardData, WithoutACurrentVoltageCurveTheVoltageRowsAreMarked)
{
    OpenEmptyTestData(FDir);
    auto led = MakeLED(false);
    const QList<TCardItem> items = SummaryCardItems(*led, u'.');
    EXPECT_EQ(SectionOf(items, QStringLiteral("Напряжение")),
        (QList<TCardItem> {
            Row("минимум", "0.0", cmDoubt), Row("номинал", "???", cmDoubt), Row("максимум", "???", cmBad) }));
    const QList<TCardItem> vt = SectionOf(items, QStringLiteral("Температурная зависимость ВАХ"));
    // The section keeps its layout of eight items even when values are unknown.
    ASSERT_EQ(vt.size(), 8);
    EXPECT_EQ(vt[2], Row("определена от, C", "-40.0", cmDoubt));
    EXPECT_EQ(vt[3], Row("коэффициент", "?", cmDoubt));
    // No library record: no bins either.
    EXPECT_EQ(
        SectionOf(items, QStringLiteral("Световой поток")), QList<TCardItem> { Row("биновка", "отсутствует", cmBad) });
    EXPECT_EQ(
        SectionOf(items, QStringLiteral("Распределение света")), QList<TCardItem> { Row("опционально", "неизвестно") });
}

TEST_F(SummaryCardData, FluxRowsOfTheKnownBinsOrTheLastBin)
{
    // Known names B and C as its known bins. Unknown's known bins match none of its bins. Dark has
    // neither a flux-current curve nor known bins.
    const char *const library = R"(<library><leds>
        <led Name="Known" full-name="Known LED"><curve-lux-current filename="fi.spl"/>
          <bins lowest-known="B" highest-known="C">
            <bin name="A" value="50"/><bin name="B" value="100"/><bin name="C" value="120"/><bin name="D" value="140"/></bins></led>
        <led Name="Unknown"><curve-lux-current filename="fi.spl"/>
          <bins lowest-known="500" highest-known="600"><bin name="A" value="50"/><bin name="B" value="100"/></bins></led>
        <led Name="Dark"><bins><bin name="A" value="50"/></bins></led>
    </leds></library>)";
    OpenTestData(FDir,
        { { QStringLiteral("bins.xml"), library },
            { QStringLiteral("fi.spl"), CurveFile({ { 0, 0 }, { 350, 100 }, { 700, 185 } }) } });
    struct TCase
    {
        const char *led;
        QList<TCardItem> rows;
    };
    const TCase cases[] = {
        { "Known", { Row("B, lm", "100.0"), Row("C, lm", "120.0") } },
        { "Unknown", { Row("B, lm", "100.0"), Row("B, lm", "100.0") } }, // none known: the last bin
        { "Dark", { Row("номинал, мА", "???", cmBad) } }, // no nominal current
    };
    for (const TCase &c : cases) {
        TLED led;
        // Selecting the family looks up the library record by name; the assertion makes sure it
        // was found.
        led.SetFamily(QString::fromLatin1(c.led));
        ASSERT_NE(led.Data(), nullptr) << c.led;
        EXPECT_EQ(SectionOf(SummaryCardItems(led, u'.'), QStringLiteral("Световой поток")), c.rows) << c.led;
    }
}

TEST(SummaryCard, NumbersAlignAtTheSeparator)
{
    // Numbers carry at least one decimal and are rounded to two, using the given separator.
    EXPECT_EQ(CardNumber(0.35, u','), QStringLiteral("0,35"));
    EXPECT_EQ(CardNumber(126, u'.'), QStringLiteral("126.0"));
    EXPECT_EQ(CardNumber(1.0433, u'.'), QStringLiteral("1.04"));
    // The aligned part runs up to and including the separator, or is the whole text when there is
    // none.
    EXPECT_EQ(CardAlignedPart(QStringLiteral("126.05"), u'.'), QStringLiteral("126."));
    EXPECT_EQ(CardAlignedPart(QStringLiteral("???"), u'.'), QStringLiteral("???"));
    EXPECT_EQ(CardMarkText(cmOk), QStringLiteral("+"));
    EXPECT_EQ(CardMarkText(cmDoubt), QStringLiteral("?"));
    EXPECT_EQ(CardMarkText(cmBad), QStringLiteral("!!"));
    EXPECT_EQ(CardMarkColor(cmOk), qRgb(0x80, 0xFF, 0x80));
    EXPECT_EQ(CardMarkColor(cmDoubt), qRgb(0xFF, 0xFF, 0x80));
    EXPECT_EQ(CardMarkColor(cmBad), qRgb(0xFF, 0x80, 0x80));
}

TEST(SummaryCard, TitleSizeByTheWidthTest)
{
    // Ten pixels a character a point: "abcdef" is 60 per point.
    const auto width = [](const QString &text, int size) { return int(text.size()) * size; };
    struct TCase
    {
        const char *full, *library;
        int box;
        const char *text;
        int size;
    };
    const TCase cases[] = {
        { "abc", "a", 100, "abc", 13 }, // 3 × 13 ≤ 150: the largest size
        { "abcdefghij", "a", 90, "abcdefghij", 13 }, // 130 ≤ 135
        { "abcdefghijklmnop", "abc", 90, "abcdefghijklmnop", 8 }, // 128 ≤ 135 at the base size
        { "abcdefghijklmnopqrst", "abcdefghij", 90, "abcdefghij", 13 }, // the shorter library name
        { "abcdefghijklmnopqrst", "abcdefghijklmnopqrstu", 90, "abcdefghijklmnopqrst", 8 }, // none fits
    };
    for (const TCase &c : cases) {
        const TCardTitle title
            = ChooseCardTitle(QString::fromLatin1(c.full), QString::fromLatin1(c.library), c.box, 8, width);
        EXPECT_EQ(title.Text, QString::fromLatin1(c.text)) << &c - cases;
        EXPECT_EQ(title.PointSize, c.size) << &c - cases;
    }
}

TEST(SummaryCard, BaseSizeFitsTheLongestLabel)
{
    // Only row labels count; the 20-character heading would need 180 at size 9.
    const auto width = [](const QString &text, int size) { return int(text.size()) * size; };
    const QList<TCardItem> items = { { TCardItem::Section, QStringLiteral("a long section title"), QString(), cmNone },
        Row("abcdefghij", "1.0"), Row("abc", "2.0") };
    EXPECT_EQ(CardBaseSize(items, 90, 9, width), 9); // 10 × 9 fits
    // At size 9 the 10-character label needs 90, which is more than 80; at size 8 it needs 80 and
    // fits.
    EXPECT_EQ(CardBaseSize(items, 80, 9, width), 8); // headings do not count
    EXPECT_EQ(CardBaseSize(items, 10, 9, width), 6); // never below 6 points
}

TEST(SummaryCard, ProposedFileNameIsSafe)
{
    EXPECT_EQ(CardFileName(QStringLiteral("Cree XP-G R5")), QStringLiteral("Cree XP-G R5.png"));
    // A slash is replaced with an underscore and ".png" is appended.
    EXPECT_EQ(CardFileName(QStringLiteral("LED 3/5 W")), QStringLiteral("LED 3_5 W.png"));
    // A name made only of dots becomes "LED".
    EXPECT_EQ(CardFileName(QStringLiteral("..")), QStringLiteral("LED.png"));
}
