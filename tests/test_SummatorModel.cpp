/*
 * Checks the summator's logic without any window. It covers the text of a working point, whether
 * the add button is on and what it says, and the totals per unit with their efficacy. It also
 * checks how many more LEDs reach a target and the text copied to the clipboard. A single
 * TSummatorModel collects numbered lines through Add, keeps one total per unit, and Clear starts
 * it over.
 */
#include "windows/SummatorModel.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

TEST(SummatorModel, WorkingPointAndTheAddButton)
{
    // The last argument is the decimal separator. The temperature shows only when its flag is
    // true, so the second call drops the 85.
    EXPECT_EQ(WorkingPointText(QStringLiteral("L1"), QStringLiteral("B2"), 700, true, 85, u'.'),
        QStringLiteral("+ L1 B2 @700.0mA, 85.0°C"));
    // 350.04 is rounded to one decimal, giving "350,0" with a comma.
    EXPECT_EQ(WorkingPointText(QStringLiteral("L1"), QStringLiteral("B2"), 350.04, false, 85, u','),
        QStringLiteral("+ L1 B2 @350,0mA"));

    const QString point = QStringLiteral("+ L1 B2 @700.0mA");
    struct TCase
    {
        bool ready, calculable, enabled;
        QString caption;
    };
    // The button is on only when the point is both ready and calculable. In either other case it
    // is off and shows "Добавить" instead of the point.
    const TCase cases[] = {
        { true, true, true, point },
        { false, true, false, QStringLiteral("Добавить") }, // the current out of range
        { true, false, false, QStringLiteral("Добавить") },
    };
    for (const TCase &c : cases) {
        const TAddButtonState state = AddButtonState(c.ready, c.calculable, point);
        // Streaming the case's index into the failure message tells which row of the table failed.
        EXPECT_EQ(state.Enabled, c.enabled) << &c - cases;
        EXPECT_EQ(state.Caption, c.caption) << &c - cases;
    }
}

TEST(SummatorModel, TotalsEfficacyThatSticksAndRenumbering)
{
    TSummatorModel sum;
    EXPECT_EQ(sum.ResultText(), QString());
    sum.Add(QStringLiteral("+ A"), 100, 1, QStringLiteral("lm"));
    sum.Add(QStringLiteral("+ B"), 100, 1, QStringLiteral("lm"));
    // 100 + 100 lm over 1 + 1 W gives 200 lm at 100 lm/W. Lines are numbered in the order they
    // were added.
    EXPECT_EQ(sum.ResultText(), QStringLiteral("200.0 lm; 100.0 lm/W"));
    EXPECT_EQ(sum.Lines(), (QStringList { QStringLiteral("1. + A"), QStringLiteral("2. + B") }));

    // An LED without a current–voltage curve: the flux adds up, the efficacy is gone for good.
    sum.Add(QStringLiteral("+ C"), 50, 0, QStringLiteral("lm"));
    EXPECT_EQ(sum.ResultText(), QStringLiteral("250.0 lm"));
    EXPECT_EQ(sum.TotalPower(), -1);
    // Adding D with a real power of 2 W does not bring the efficacy back: 250 + 100 gives 350 lm
    // and nothing more.
    sum.Add(QStringLiteral("+ D"), 100, 2, QStringLiteral("lm"));
    EXPECT_EQ(sum.ResultText(), QStringLiteral("350.0 lm"));

    // Clear also forgets the lost efficacy and the units, so a new entry shows both again.
    sum.Clear();
    EXPECT_EQ(sum.ResultText(), QString());
    EXPECT_TRUE(sum.SumUnits().isEmpty());
    sum.Add(QStringLiteral("+ E"), 1234.56, 10, QStringLiteral("lm"));
    EXPECT_EQ(sum.Lines(), QStringList { QStringLiteral("1. + E") });
    // 1234.56 is rounded to 1234.6, and 1234.56 / 10 = 123.456 is rounded to 123.5.
    EXPECT_EQ(sum.ResultText(), QStringLiteral("1234.6 lm; 123.5 lm/W"));
}

TEST(SummatorModel, UnitsAreNeverAddedTogether)
{
    TSummatorModel sum;
    sum.Add(QStringLiteral("+ A"), 100, 1, QStringLiteral("lm"));
    sum.Add(QStringLiteral("+ B"), 40, 1, QStringLiteral("mW"));
    sum.Add(QStringLiteral("+ C"), 10, 1, QStringLiteral("lm"));
    // A total per unit, and no efficacy of mixed light.
    EXPECT_EQ(sum.ResultText(), QStringLiteral("110.0 lm + 40.0 mW"));
    // TotalFlux gives the total of one unit only, 110 lm here, leaving out the 40 mW.
    EXPECT_EQ(sum.TotalFlux(QStringLiteral("lm")), 110);
    EXPECT_EQ(sum.SumUnits(), QStringLiteral("lm"));
}

TEST(SummatorModel, MoreLedsToReachATarget)
{
    TSummatorModel sum;
    sum.Add(QStringLiteral("+ A"), 250, 2, QStringLiteral("lm"));
    sum.Add(QStringLiteral("+ B"), 30, 2, QStringLiteral("mW"));
    struct TCase
    {
        double target, flux;
        const char *units;
        int more;
    };
    // The lm total here is 250 and the mW total is 30. In the last case, 100 − 30 = 70 mW missing
    // at 35 each makes exactly 2. For the target of 200, the 250 already there exceeds it, giving
    // 0.
    const TCase cases[] = {
        { 1000, 250, "lm", 3 }, { 1000, 300, "lm", 3 }, // 750 missing: 2.5 LEDs are 3
        { 1000, 375, "lm", 2 }, // exactly
        { 200, 100, "lm", 0 }, // reached
        { 1000, 0, "lm", -1 }, // an LED of no flux never gets there
        { 100, 35, "mW", 2 }, // the mW total alone counts
    };
    for (const TCase &c : cases)
        EXPECT_EQ(sum.MoreToReach(c.target, c.flux, QString::fromLatin1(c.units)), c.more) << &c - cases;
    // The target text shows the target with one decimal and the count from MoreToReach. When
    // nothing is missing, it says "достигнуто" instead of a count.
    EXPECT_EQ(sum.TargetText(1000, 250, QStringLiteral("lm")), QStringLiteral("1000.0 lm: ещё 3 шт. текущего"));
    EXPECT_EQ(sum.TargetText(200, 250, QStringLiteral("lm")), QStringLiteral("200.0 lm: достигнуто"));
}

TEST(SummatorModel, ClipboardHoldsTheLinesAndTheTotal)
{
    TSummatorModel sum;
    // With no entries, the clipboard text is empty. Otherwise it holds the numbered lines, a blank
    // line, the total and a final newline.
    EXPECT_TRUE(sum.ClipboardText().isEmpty());
    sum.Add(QStringLiteral("+ L1 B2 @700.0mA"), 100, 1, QStringLiteral("lm"));
    sum.Add(QStringLiteral("+ L3 B4 @350.0mA"), 100, 1, QStringLiteral("lm"));
    EXPECT_EQ(
        sum.ClipboardText(), QStringLiteral("1. + L1 B2 @700.0mA\n2. + L3 B4 @350.0mA\n\n200.0 lm; 100.0 lm/W\n"));
}
