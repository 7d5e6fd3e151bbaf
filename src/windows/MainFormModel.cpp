/*
 * Decides, apart from the widgets, when the main window's inputs are ready and computes its
 * results, texts, slider step, menu state, warning pictogram, guide-line geometry and fast-search
 * key. TMainInputs is the shared input, and InputsReady gates every calculation. ApplyTemperature,
 * FluxNow and PowerNow also change the LED's temperature state. The remaining functions are pure
 * mappings from their arguments.
 */
#include "windows/MainFormModel.h"

#include "app/FloatFormat.h"
#include "model/LEDClass.h"

namespace {

// Distance of the guide lines' vertical run from the window's edge, and of the
// value text from the picture.
constexpr int GuideMargin = 30;
constexpr int GuideTextGap = 30;
// Half the length of the ticks at both ends, and the text's lift above the line.
constexpr int GuideTick = 3;
constexpr int GuideTextLift = 2;

} // namespace

bool InputsReady(const TMainInputs &inputs)
{
    // A temperature input that is shown but not valid still counts as ready. TempInUse is then
    // false, so the calculations run with the temperature switched off.
    return inputs.CurrentShown && inputs.CurrentValid && (!inputs.UseTempChecked || inputs.TempShown);
}

bool TempInUse(const TMainInputs &inputs)
{
    return inputs.TempShown && inputs.UseTempChecked && inputs.TempValid;
}

void ApplyTemperature(TLED &led, const TMainInputs &inputs)
{
    // Outside use, the LED's temperature is switched off rather than left at an earlier value.
    if (TempInUse(inputs))
        led.Temp = float(inputs.Temp);
    else
        led.SetUseTemp(false);
}

TMainResults CalculateResults(const TLED &led, const TMainInputs &inputs)
{
    TMainResults results;
    if (InputsReady(inputs) && led.IsCalculable()) {
        results.Flux = led.Flux(inputs.Current);
        results.Power = led.Power(inputs.Current);
    }
    return results;
}

double FluxNow(TLED &led, const TMainInputs &inputs)
{
    if (!InputsReady(inputs) || !led.IsCalculable())
        return 0;
    // FluxNow never sets the temperature itself, so with the temperature in use it relies on
    // whatever the LED already holds, such as a value from ApplyTemperature.
    if (!TempInUse(inputs))
        led.SetUseTemp(false);
    return led.Flux(inputs.Current);
}

double PowerNow(TLED &led, const TMainInputs &inputs)
{
    if (!InputsReady(inputs) || !led.HasIUCurve())
        return 0;
    // The temperature is passed explicitly here, so the LED's stored temperature plays no part.
    if (TempInUse(inputs))
        return led.PowerAtTemp(float(inputs.Temp), inputs.Current);
    led.SetUseTemp(false);
    return led.Power(inputs.Current);
}

QString FluxResultText(double flux, const QString &units, QChar decimalSeparator)
{
    // Written as !(flux > 0) so that NaN also gives an empty text.
    if (!(flux > 0))
        return {};
    return FormatFloat(flux, u"0.0", decimalSeparator) + QLatin1Char(' ') + units;
}

QString PowerResultText(double power, double flux, const QString &units, QChar decimalSeparator)
{
    if (!(power > 0))
        return {};
    // The second figure is efficacy, and the check above keeps its divisor above 0. For example,
    // power 1.2 and flux 123.5 give 102.9.
    return FormatFloat(power, u"#0.0 W", decimalSeparator) + QLatin1Char(' ')
        + FormatFloat(flux / power, u"##0.0 ", decimalSeparator) + units + QStringLiteral("/W");
}

// The step grows with the range. For example, a range ending at 700 mA gets 10, and one ending at
// 5000 mA gets 100.
int CurrentSliderStep(double maxCurrent)
{
    if (maxCurrent < 50)
        return 1;
    if (maxCurrent < 200)
        return 5;
    if (maxCurrent < 1000)
        return 10;
    if (maxCurrent < 2500)
        return 25;
    if (maxCurrent < 5000)
        return 50;
    return 100;
}

TMainMenuState MainMenuState(bool libraryLoaded, bool ledFound)
{
    TMainMenuState state;
    state.LedItems = libraryLoaded && ledFound;
    state.LibraryItems = libraryLoaded;
    state.FamilyLabelVisible = libraryLoaded;
    return state;
}

TWarningChoice ChooseWarning(const TInputWarningState &current, const TInputWarningState &temp, bool useTempChecked)
{
    const auto image = [](const TInputWarningState &input, int below, int above) {
        // Neither below nor above the range means the text is not a number, which is pictogram 4.
        return input.BelowRange ? below : input.AboveRange ? above : 4;
    };
    // The current's warning is returned before the temperature is looked at.
    if (current.Shown && !current.Valid)
        return { image(current, 0, 1), false };
    if (temp.Shown && useTempChecked && !temp.Valid)
        return { image(temp, 2, 3), true };
    return {};
}

TGuideLine GuideLine(const QRect &input, const QRect &picture, int windowWidth, bool leftSide)
{
    // QRect::right() is inclusive, so right() + 1 is the first pixel past the input.
    const int startX = leftSide ? input.left() : input.right() + 1;
    const int startY = input.top() + input.height() / 2;
    // On the right the run sits GuideMargin pixels in from the last column. For example, a width
    // of 400 gives 400 − 1 − 30 = 369.
    const int runX = leftSide ? GuideMargin : windowWidth - 1 - GuideMargin;
    const int endX = leftSide ? picture.left() - 1 : picture.right() + 1;
    const int endY = picture.top() + picture.height() / 2;

    TGuideLine line;
    // The path draws the input's tick, returns to its middle so the polyline continues, runs
    // across, up or down, and across again, then draws the picture's tick.
    line.Path << QPoint(startX, startY - GuideTick) << QPoint(startX, startY + GuideTick) << QPoint(startX, startY)
              << QPoint(runX, startY) << QPoint(runX, endY) << QPoint(endX, endY) << QPoint(endX, endY - GuideTick)
              << QPoint(endX, endY + GuideTick);
    line.TextRightAligned = leftSide;
    // The text sits 30 pixels from the picture towards the input and 2 pixels above the line. With
    // leftSide it is right-aligned so it ends at that point.
    line.TextAnchor = QPoint(leftSide ? endX - GuideTextGap : endX + GuideTextGap, endY - GuideTextLift);
    return line;
}

bool OpensFastSearch(const QString &keyText)
{
    // Exactly one character is required, which excludes keys with no text and composed strings.
    // isPrint excludes control characters such as Enter or Escape.
    return keyText.size() == 1 && keyText.front().isPrint();
}
