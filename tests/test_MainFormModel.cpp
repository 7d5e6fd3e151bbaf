/*
 * Tests the widget-free rules behind the main window: when its inputs are ready, when the
 * temperature is used, and the flux and power computed from a test LED. It also covers their
 * texts, the current slider's step, menu states, the choice of warning pictogram, guide line
 * geometry and the keys that open the fast search. MakeLED builds an LED from three curves and a
 * bin, and Ready builds inputs with a valid current and an 85 °C temperature, so expected numbers
 * can be read straight off the curves.
 */
#include "windows/MainFormModel.h"

#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Registered with gtest during static initialisation, so the empty data environment is set up
// before any test here runs.
const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

// 100 lm at 350 mA and 25 °C, 25 % less flux at 85 °C.
std::unique_ptr<TLED> MakeLED()
{
    auto led = std::make_unique<TLED>();
    led->SetCurve(TLEDCurve::IU, MakeCurve({ { 2.6, 0 }, { 2.8, 150 }, { 3.0, 500 }, { 3.2, 1000 } }));
    // 100 at 350 mA gives the cold flux the tests expect.
    led->SetCurve(TLEDCurve::FI, MakeCurve({ { 0, 0 }, { 350, 100 }, { 700, 185 }, { 1000, 240 } }));
    // Relative flux against temperature: 0.75 at 85 °C makes the hot flux 100 × 0.75 = 75.
    led->SetCurve(TLEDCurve::FT, MakeCurve({ { -40, 1.15 }, { 25, 1.0 }, { 85, 0.75 }, { 125, 0.6 } }));
    led->SelectBin(TBinInfo { QStringLiteral("R2"), 100.0f, true });
    led->SetUnits(QStringLiteral("lm"));
    return led;
}

// UseTempChecked keeps its default, which the tests treat as unchecked.
TMainInputs Ready(double current)
{
    TMainInputs inputs;
    inputs.CurrentShown = inputs.CurrentValid = true;
    inputs.Current = current;
    inputs.TempShown = true;
    inputs.TempValid = true;
    inputs.Temp = 85;
    return inputs;
}

} // namespace

// By these cases, ready needs the current shown and valid, plus the temperature input shown when
// it is checked. The temperature is in use only when it is checked, shown and valid.
TEST(MainFormModel, InputsReadyAndTempInUse)
{
    struct TCase
    {
        bool currentShown, currentValid, checked, tempShown, tempValid;
        bool ready, tempInUse;
    };
    const TCase cases[] = {
        { true, true, false, false, false, true, false }, // no temperature asked for
        { true, true, true, true, true, true, true },
        { true, true, true, true, false, true, false }, // an invalid temperature is simply not used
        { true, true, true, false, true, false, false }, // asked for, but its input is hidden
        { true, false, false, true, true, false, false },
        { false, true, false, true, true, false, false },
        { true, true, false, true, true, true, false },
    };
    for (const TCase &c : cases) {
        TMainInputs inputs;
        inputs.CurrentShown = c.currentShown;
        inputs.CurrentValid = c.currentValid;
        inputs.UseTempChecked = c.checked;
        inputs.TempShown = c.tempShown;
        inputs.TempValid = c.tempValid;
        // &c - cases prints the failing row's index.
        EXPECT_EQ(InputsReady(inputs), c.ready) << &c - cases;
        EXPECT_EQ(TempInUse(inputs), c.tempInUse) << &c - cases;
    }
}

TEST(MainFormModel, ResultsDependOnTheTemperatureOnlyWhenItIsInUse)
{
    auto led = MakeLED();
    TMainInputs inputs = Ready(350);

    ApplyTemperature(*led, inputs); // not checked: switched off, whatever the input holds
    EXPECT_FALSE(led->UseTemp());
    const TMainResults cold = CalculateResults(*led, inputs);
    EXPECT_NEAR(cold.Flux, 100, 1e-9);
    EXPECT_GT(cold.Power, 0);

    inputs.UseTempChecked = true;
    ApplyTemperature(*led, inputs);
    // Checked and valid: the LED takes the input's 85 °C.
    EXPECT_EQ(led->Temp, 85.0f);
    const TMainResults hot = CalculateResults(*led, inputs);
    EXPECT_NEAR(hot.Flux, 75, 1e-9);

    // An invalid temperature switches its use off again.
    inputs.TempValid = false;
    ApplyTemperature(*led, inputs);
    EXPECT_FALSE(led->UseTemp());

    // Not ready, or nothing to compute with: no results at all.
    inputs.CurrentValid = false;
    EXPECT_EQ(CalculateResults(*led, inputs).Flux, 0);
    EXPECT_EQ(CalculateResults(*led, inputs).Power, 0);
    // Without a bin the flux is zero, even for ready inputs.
    led->SelectBin(TBinInfo());
    EXPECT_EQ(CalculateResults(*led, Ready(350)).Flux, 0);
}

TEST(MainFormModel, FluxNowAndPowerNowFollowTheInputs)
{
    auto led = MakeLED();
    // Set to 85 so that switching the temperature off is visible: the flux stays 100 rather than
    // 75.
    led->Temp = 85;
    TMainInputs inputs = Ready(350);
    // The temperature is not in use: both switch it off.
    EXPECT_NEAR(FluxNow(*led, inputs), 100, 1e-9);
    EXPECT_FALSE(led->UseTemp());
    const double power = PowerNow(*led, inputs);
    EXPECT_NEAR(power, led->Power(350), 1e-12);

    inputs.UseTempChecked = true;
    EXPECT_GT(PowerNow(*led, inputs), 0);
    // PowerNow with the temperature checked copies the input's 85 °C onto the LED.
    EXPECT_EQ(led->Temp, 85.0f); // the power at the input's temperature

    // A hidden current input makes the inputs not ready, so both give zero.
    inputs.CurrentShown = false;
    EXPECT_EQ(FluxNow(*led, inputs), 0);
    EXPECT_EQ(PowerNow(*led, inputs), 0);

    // The power needs only a current–voltage curve.
    led->SelectBin(TBinInfo());
    EXPECT_EQ(FluxNow(*led, Ready(350)), 0);
    EXPECT_GT(PowerNow(*led, Ready(350)), 0);
}

TEST(MainFormModel, ResultTexts)
{
    // Rounded to one decimal with the given separator; a zero or negative flux gives an empty
    // text.
    EXPECT_EQ(FluxResultText(123.45, QStringLiteral("lm"), '.'), QStringLiteral("123.5 lm"));
    EXPECT_EQ(FluxResultText(0.04, QStringLiteral("cd"), ','), QStringLiteral("0,0 cd"));
    EXPECT_EQ(FluxResultText(0, QStringLiteral("lm"), '.'), QString());
    EXPECT_EQ(FluxResultText(-3, QStringLiteral("lm"), '.'), QString());

    // Efficiency is flux over power: 123.48 / 1.2 = 102.9 and 2000 / 12.25 ≈ 163.3. Zero power
    // gives an empty text.
    EXPECT_EQ(PowerResultText(1.2, 123.48, QStringLiteral("lm"), '.'), QStringLiteral("1.2 W 102.9 lm/W"));
    EXPECT_EQ(PowerResultText(0.35, 0, QStringLiteral("lm"), '.'), QStringLiteral("0.4 W 0.0 lm/W"));
    EXPECT_EQ(PowerResultText(12.25, 2000, QStringLiteral("lm"), ','), QStringLiteral("12,3 W 163,3 lm/W"));
    EXPECT_EQ(PowerResultText(0, 100, QStringLiteral("lm"), '.'), QString());
}

TEST(MainFormModel, CurrentSliderStepByRange)
{
    // Step by maximum: below 50 it is 1, below 200 it is 5, below 1000 it is 10, below 2500 it is
    // 25, below 5000 it is 50, and from 5000 on it is 100.
    const std::pair<double, int> cases[] = { { 0, 1 }, { 49.9, 1 }, { 50, 5 }, { 199, 5 }, { 200, 10 }, { 999, 10 },
        { 1000, 25 }, { 2499, 25 }, { 2500, 50 }, { 4999, 50 }, { 5000, 100 }, { 20000, 100 } };
    for (const auto &[max, step] : cases)
        EXPECT_EQ(CurrentSliderStep(max), step) << max;
}

TEST(MainFormModel, MenuState)
{
    // The first flag turns on the library items and the family label; here the LED items are on
    // only with both flags set.
    EXPECT_FALSE(MainMenuState(false, false).LedItems);
    EXPECT_FALSE(MainMenuState(false, false).LibraryItems);
    EXPECT_FALSE(MainMenuState(false, false).FamilyLabelVisible);
    EXPECT_FALSE(MainMenuState(true, false).LedItems);
    EXPECT_TRUE(MainMenuState(true, false).LibraryItems);
    EXPECT_TRUE(MainMenuState(true, false).FamilyLabelVisible);
    EXPECT_TRUE(MainMenuState(true, true).LedItems);
}

TEST(MainFormModel, WarningPictograms)
{
    const TInputWarningState hidden {};
    // Going by the names of these values, the four flags read shown, valid, below range and above
    // range.
    const TInputWarningState valid { true, true, false, false };
    const TInputWarningState below { true, false, true, false };
    const TInputWarningState above { true, false, false, true };
    const TInputWarningState notANumber { true, false, false, false };
    struct TCase
    {
        TInputWarningState current, temp;
        bool checked;
        int image;
        bool tempSide;
    };
    // Pictograms are 0 and 1 for a current below or above range, 2 and 3 for the same on the
    // temperature, 4 for not a number, and -1 for none. The current's warning is taken first, and
    // the temperature's only when it is checked.
    const TCase cases[] = {
        { valid, valid, true, -1, false },
        { below, valid, false, 0, false },
        { above, below, true, 1, false }, // the current's warning wins
        { notANumber, valid, false, 4, false },
        { hidden, below, true, 2, true }, // an LED without a current input
        { valid, above, true, 3, true },
        { valid, notANumber, true, 4, true },
        { valid, below, false, -1, false }, // the temperature is not asked for
        { valid, { false, false, true, false }, true, -1, false },
    };
    for (const TCase &c : cases) {
        const TWarningChoice choice = ChooseWarning(c.current, c.temp, c.checked);
        EXPECT_EQ(choice.Image, c.image) << &c - cases;
        // The side only matters when a pictogram is chosen.
        if (choice.Image >= 0) {
            EXPECT_EQ(choice.TempSide, c.tempSide) << &c - cases;
        }
    }
}

TEST(MainFormModel, GuideLinesRunAroundToThePicture)
{
    const QRect picture(155, 64, 50, 50); // middle height 89
    const QRect current(75, 170, 193, 16); // middle height 178
    // Left: a tick from 175 to 181 at the current's left edge, out to x 30, up to the picture's
    // middle row, and in to x 154 just left of the picture, ending in a tick there. The text is
    // right-aligned 30 pixels left of that.
    const TGuideLine left = GuideLine(current, picture, 360, true);
    const QList<QPoint> expectedLeft { { 75, 175 }, { 75, 181 }, { 75, 178 }, { 30, 178 }, { 30, 89 }, { 154, 89 },
        { 154, 86 }, { 154, 92 } };
    EXPECT_EQ(left.Path, expectedLeft);
    EXPECT_TRUE(left.TextRightAligned);
    EXPECT_EQ(left.TextAnchor, QPoint(124, 87));

    const TGuideLine right = GuideLine(current, picture, 360, false);
    // Right: from the current's right edge at 75 + 193 = 268 out to x 329, up to row 89, and in to
    // the picture's right edge at 205. The text starts 30 pixels right of it.
    EXPECT_EQ(right.Path[2], QPoint(268, 178));
    EXPECT_EQ(right.Path[3], QPoint(329, 178));
    EXPECT_EQ(right.Path[4], QPoint(329, 89));
    EXPECT_EQ(right.Path[5], QPoint(205, 89));
    EXPECT_FALSE(right.TextRightAligned);
    EXPECT_EQ(right.TextAnchor, QPoint(235, 87));
}

TEST(MainFormModel, KeysThatOpenTheFastSearch)
{
    // Any single printable character opens it, Cyrillic too; empty text, control characters and
    // two characters do not.
    for (const char *key : { "a", "Z", "1", "*", " ", "-" })
        EXPECT_TRUE(OpensFastSearch(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(OpensFastSearch(QStringLiteral("ж")));
    for (const QString &key : { QString(), QStringLiteral("\r"), QStringLiteral("\x1b"), QStringLiteral("\t"),
             QStringLiteral("ab") })
        EXPECT_FALSE(OpensFastSearch(key));
}
