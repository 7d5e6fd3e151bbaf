#pragma once

// The input for one physical quantity: a number with its unit, the allowed
// range shown under it, a tolerance band around that range, and a slider as an
// alternative way in. The frame can be switched off and then shows a fixed text.
// The rules it applies to its text are free functions, testable on their own.

#include "app/Exceptions.h"
#include "app/FloatFormat.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPainter;
class QToolButton;
class TIntSlider;

// Reads a typed number: with "." as the separator every "," is taken as ".",
// otherwise every "." is taken as the separator; then the text is converted
// with that separator. Nullopt when it is not a (finite) number.
std::optional<double> ReadValueText(const QString &text, QChar separator);

// Writes a number as "0" when it lies within 0.1 of a whole number, else as "0.0".
QString FormatValueText(double value, QChar separator);

// Moves a value that lies outside [min, max] by no more than tolerance onto the range.
double SnapToRange(double value, double min, double max, double tolerance);

// The range as the frame's legend shows it: "20..1000 mA".
QString RangeLegend(double min, double max, const QString &units, QChar separator);

// The frame's text is not a number.
class EValueConvertError : public Exception
{
public:
    using Exception::Exception;
};

// The picture drawn left of the frame, telling which quantity it takes.
enum class TValueIcon { None, Current, Temperature };

class TfrmValue : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmValue(QWidget *parent = nullptr);
    ~TfrmValue() override;

    // Components, named as the window's designer knows them.
    QLineEdit *const editValue;
    QLabel *const lblUnit;
    QToolButton *const btnModeChange;
    QLabel *const lblLegend;

    // Called after every change of the text.
    std::function<void(TfrmValue &sender)> OnChange;
    // Receives the keys that do not belong in a number (they are swallowed).
    std::function<void(TfrmValue &sender, const QString &key)> OnKey;

    double Min() const { return FMin; }
    double Max() const { return FMax; }
    void SetMin(double value);
    void SetMax(double value);
    double Tolerance() const { return FTolerance; }
    void SetTolerance(double value);
    // The slider moves in steps of this size.
    void SetStep(int step);
    QString Units() const;
    void SetUnits(const QString &units);

    // Writes the number into the edit; while switched off it only becomes the
    // text that switching on brings back.
    void SetValue(double value);
    // The number snapped onto the range; raises EValueConvertError when the text is not a number.
    double Value() const;
    bool HasValue() const;
    bool BelowRange() const;
    bool AboveRange() const;
    // Empties the edit; OnChange is called even when it was empty already.
    void Clear();

    const QString &DisabledText() const { return FDisabledText; }
    void SetDisabledText(const QString &text);
    const QString &SavedText() const { return FSavedText; }
    bool InputOn() const { return FInputOn; }
    void SetInputOn(bool on);

    TIntSlider *Slider() const { return FSlider; }
    bool SliderShown() const;
    // What btnModeChange does: between the edit and the slider.
    void ToggleSlider();

    TValueIcon Icon() const { return FIcon; }
    void SetIcon(TValueIcon icon);
    // Where DrawIcon draws, in the parent's coordinates.
    QRect IconRect() const;
    // Called by the parent from its paint handler: draws the icon 1 pixel left of
    // the frame, centred on the edit's height, when the frame is visible.
    void DrawIcon(QPainter &painter) const;

    // The separator written and accepted; the system's by default.
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar separator);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    std::optional<double> ReadText() const;
    void RangeChanged();
    void TextChanged();
    void UpdateColor();
    void UpdateLegend();
    void ShowSlider(bool show);
    void RepaintIconArea(const QRect &area) const;

    TIntSlider *const FSlider;
    double FMin = 0;
    double FMax = 0;
    double FTolerance = 2.5;
    QString FDisabledText;
    QString FSavedText;
    bool FInputOn = true;
    TValueIcon FIcon = TValueIcon::None;
    QChar FDecimalSeparator;
};
