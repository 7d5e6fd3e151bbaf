#pragma once

// What the main calculator window computes, kept apart from its widgets: when
// the inputs are ready, the results at the working point and their texts, the
// slider step for a current range, which menus a state enables, which warning
// pictogram an input earns, where the guide lines run, and which keys open the
// fast search.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class TLED;

// The two value inputs as the calculation sees them.
struct TMainInputs
{
    bool CurrentShown = false;
    bool CurrentValid = false; // holds a number within the range and its tolerance
    double Current = 0; // total, mA, snapped onto the range
    bool UseTempChecked = false;
    bool TempShown = false;
    bool TempValid = false;
    double Temp = 0; // °C, snapped onto the range
};

// The current input is shown and valid, and either the temperature is not
// asked for or its input is shown.
bool InputsReady(const TMainInputs &inputs);
// The temperature input is shown, asked for and valid.
bool TempInUse(const TMainInputs &inputs);

// Sets the LED's temperature from the input when it is in use, otherwise
// switches the temperature off.
void ApplyTemperature(TLED &led, const TMainInputs &inputs);

struct TMainResults
{
    double Flux = 0;
    double Power = 0;
};

// Flux and power at the input current (the LED's temperature as it stands);
// both 0 unless the inputs are ready and the LED is calculable.
TMainResults CalculateResults(const TLED &led, const TMainInputs &inputs);
// For the windows that follow the main window: 0 unless the inputs are ready
// and the LED is calculable; switches the temperature off unless it is in use.
double FluxNow(TLED &led, const TMainInputs &inputs);
// 0 unless the inputs are ready and the LED has a current–voltage curve; with
// the temperature in use the power at that temperature.
double PowerNow(TLED &led, const TMainInputs &inputs);

// "123.5 lm"; empty unless the flux is above 0.
QString FluxResultText(double flux, const QString &units, QChar decimalSeparator);
// "1.2 W 102.9 lm/W"; empty unless the power is above 0.
QString PowerResultText(double power, double flux, const QString &units, QChar decimalSeparator);

// The current slider's step for a range ending at maxCurrent.
int CurrentSliderStep(double maxCurrent);

struct TMainMenuState
{
    bool LedItems = false; // graphs, summary, check, summator, datasheet override
    bool LibraryItems = false; // ratings and the LED table
    bool FamilyLabelVisible = false;
};
TMainMenuState MainMenuState(bool libraryLoaded, bool ledFound);

// One value input for the warning pictograms.
struct TInputWarningState
{
    bool Shown = false;
    bool Valid = false;
    bool BelowRange = false;
    bool AboveRange = false;
};

// Pictograms: 0/1 current below/above the range, 2/3 temperature below/above,
// 4 not a number.
struct TWarningChoice
{
    int Image = -1; // none
    bool TempSide = false; // beside the temperature input, else the current one
};
// The current input's warning wins; the temperature's counts only when it is asked for.
TWarningChoice ChooseWarning(const TInputWarningState &current, const TInputWarningState &temp, bool useTempChecked);

// A guide line from an input to the LED picture: a tick at the input's outer
// edge (the left one for leftSide), across to `margin` pixels from the window's
// edge on that side, up to the picture's middle height, across to the
// picture's near edge, and a closing tick there.
struct TGuideLine
{
    QList<QPoint> Path; // the polyline, ticks included
    QPoint TextAnchor; // bottom of the text, at the end nearer the input
    bool TextRightAligned = false; // the text ends at TextAnchor.x()
};
TGuideLine GuideLine(const QRect &input, const QRect &picture, int windowWidth, bool leftSide);

// A key typed on the window itself opens the fast search when it is a
// printable character.
bool OpensFastSearch(const QString &keyText);
