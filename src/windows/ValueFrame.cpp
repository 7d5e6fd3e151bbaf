/*
 * Implements the value frame and the text rules it uses. Typed text is read with the frame's
 * separator and judged against [FMin − FTolerance, FMax + FTolerance]: HasValue turns the edit red
 * outside that band, and Value moves a tolerated overshoot onto the range. Two switches change
 * what shows: input on or off swaps the edit's text between FSavedText and FDisabledText, and edit
 * or slider swaps which control is visible, the slider being bound to the edit's text. The icon is
 * painted by the parent left of the frame, so the frame asks the parent to repaint that area on
 * each show, hide, move and icon change.
 */
#include "windows/ValueFrame.h"

#include "toolkit/IntSlider.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The frame's layout: the edit with its unit and the mode button on the top
// line, the legend under the edit.
constexpr int FrameWidth = 176;
constexpr int FrameHeight = 38;
constexpr int EditWidth = 112;
constexpr int EditHeight = 22;
constexpr int UnitLeft = EditWidth + 4;
constexpr int ButtonWidth = 22;
// ButtonLeft is 176 − 22 = 154; the unit label spans 116 to 152, leaving 2 pixels before the
// button.
constexpr int ButtonLeft = FrameWidth - ButtonWidth;
// The legend starts right under the edit at 23 and takes the remaining 15 pixels.
constexpr int LegendTop = EditHeight + 1;
constexpr int IconSize = 16;

// Values within this distance of a whole number are written without decimals;
// the margin keeps numbers such as 85.1, stored a hair closer than 0.1, from
// losing their decimal.
constexpr double WholeNumberReach = 0.1 - 1e-9;

// Clamping before lround keeps the result within int for huge limits; 1e12 becomes INT_MAX.
int RoundToInt(double v)
{
    return int(std::lround(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

void DrawCurrentIcon(QPainter &p)
{
    // A lightning bolt.
    QPainterPath bolt;
    // Coordinates are inside the 16 by 16 icon box; half-pixel offsets put the 1-pixel outline on
    // pixel centres.
    bolt.moveTo(9.5, 0.5);
    bolt.lineTo(2.5, 9.5);
    bolt.lineTo(7, 9.5);
    bolt.lineTo(5, 15.5);
    bolt.lineTo(13.5, 6);
    bolt.lineTo(9, 6);
    bolt.lineTo(12, 0.5);
    bolt.closeSubpath();
    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0, QColor(0xFF, 0xE0, 0x4D));
    fill.setColorAt(1, QColor(0xF5, 0x9E, 0x0B));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x8A, 0x55, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bolt);
}

void DrawTemperatureIcon(QPainter &p)
{
    // A thermometer with its scale on the right.
    QPainterPath glass;
    glass.addRoundedRect(QRectF(5.5, 0.5, 5, 11), 2.5, 2.5);
    glass.addEllipse(QPointF(8, 12), 3.5, 3.5);
    // Merging tube and bulb into one outline keeps the pen from drawing the seam between them.
    glass = glass.simplified();
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(Qt::white);
    p.drawPath(glass);

    const QColor mercury(0xD3, 0x2F, 0x2F);
    p.setPen(Qt::NoPen);
    p.setBrush(mercury);
    p.drawEllipse(QPointF(8, 12), 2.2, 2.2);
    p.drawRect(QRectF(7, 4, 2, 8));

    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    // Ticks at y 2, 4, 6, 8; those at 4 and 8 are longer, ending at x 15 rather than 14.
    for (int y : { 2, 4, 6, 8 })
        p.drawLine(QPointF(12.5, y + 0.5), QPointF(y % 4 == 0 ? 15 : 14, y + 0.5));
}

} // namespace

std::optional<double> ReadValueText(const QString &text, QChar separator)
{
    QString t = text;
    // Example with ',': "1.5" becomes "1,5" and then "1.5" for conversion; with '.', "1,5" becomes
    // "1.5".
    if (separator == u'.')
        t.replace(u',', u'.');
    else
        t.replace(u'.', separator);
    // Now the separator marks the decimals; convert as a plain number with it,
    // without group separators, as the system's float conversion does.
    t.replace(separator, u'.');
    // The C locale makes the result independent of the system's locale.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t.trimmed(), &ok);
    // Non-finite results are refused, so callers get only finite numbers or nullopt.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString FormatValueText(double value, QChar separator)
{
    // Example: 84.95 gives "85" (0.05 off); 85.1 is about 0.1 off, not below the reach, and gives
    // "85,1" with ','. −0.04 rounds to −0, which compares equal to 0 and is written "0".
    const double whole = std::round(value);
    if (std::abs(value - whole) < WholeNumberReach)
        return QString::number(whole == 0 ? 0.0 : whole, 'f', 0); // never "-0"
    QString text = QString::number(value, 'f', 1);
    text.replace(u'.', separator);
    return text;
}

double SnapToRange(double value, double min, double max, double tolerance)
{
    // Example with range 20..1000 and tolerance 2.5: 1002 gives 1000, 1003 stays 1003, 18 gives
    // 20.
    if (value > max && value <= max + tolerance)
        return max;
    if (value < min && value >= min - tolerance)
        return min;
    return value;
}

QString RangeLegend(double min, double max, const QString &units, QChar separator)
{
    // Example: 20, 1000 and "mA" give "20..1000 mA".
    return FormatValueText(min, separator) + QStringLiteral("..") + FormatValueText(max, separator) + u' ' + units;
}

TfrmValue::TfrmValue(QWidget *parent)
    : QWidget(parent)
    , editValue(new QLineEdit(this))
    , lblUnit(new QLabel(this))
    , btnModeChange(new QToolButton(this))
    , lblLegend(new QLabel(this))
    , FSlider(new TIntSlider(this))
    , FDecimalSeparator(SystemDecimalSeparator())
{
    setFixedSize(FrameWidth, FrameHeight);

    editValue->setObjectName(QStringLiteral("editValue"));
    editValue->setGeometry(0, 0, EditWidth, EditHeight);
    // The filter lets the frame replace typed separators and divert other keys (see eventFilter).
    editValue->installEventFilter(this);
    connect(editValue, &QLineEdit::textChanged, this, &TfrmValue::TextChanged);

    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    lblUnit->setGeometry(UnitLeft, 0, ButtonLeft - UnitLeft - 2, EditHeight);
    lblUnit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    btnModeChange->setObjectName(QStringLiteral("btnModeChange"));
    btnModeChange->setGeometry(ButtonLeft, 0, ButtonWidth, EditHeight);
    btnModeChange->setText(QStringLiteral("..."));
    btnModeChange->setToolTip(QCoreApplication::translate("ValueFrame", "Изменить способ ввода"));
    // No focus, so clicking the button leaves focus where it was.
    btnModeChange->setFocusPolicy(Qt::NoFocus);
    connect(btnModeChange, &QToolButton::clicked, this, &TfrmValue::ToggleSlider);

    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    lblLegend->setGeometry(0, LegendTop, EditWidth, FrameHeight - LegendTop);
    lblLegend->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblLegend->setToolTip(QCoreApplication::translate("ValueFrame", "Диапазон возможных значений"));
    QFont small = lblLegend->font();
    // pointSizeF is −1 for a pixel-sized font, which is then left at its size.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    lblLegend->setFont(small);

    FSlider->setObjectName(QStringLiteral("Slider"));
    FSlider->setGeometry(0, 0, ButtonLeft - 2, FrameHeight);
    // The lambda reads FDecimalSeparator at each call, so a later separator change needs no
    // rebinding.
    FSlider->BindEdit(editValue, [this](const QString &text) { return ReadValueText(text, FDecimalSeparator); });
    FSlider->hide();

    // Sets slider range, legend and colour from the initial 0..0 range.
    RangeChanged();
}

TfrmValue::~TfrmValue() = default;

std::optional<double> TfrmValue::ReadText() const
{
    return ReadValueText(editValue->text(), FDecimalSeparator);
}

void TfrmValue::SetMin(double value)
{
    FMin = value;
    RangeChanged();
}

void TfrmValue::SetMax(double value)
{
    FMax = value;
    RangeChanged();
}

void TfrmValue::SetTolerance(double value)
{
    // The legend shows the bare range, so only the colour depends on the tolerance.
    FTolerance = value;
    UpdateColor();
}

void TfrmValue::RangeChanged()
{
    const int min = RoundToInt(FMin);
    // The slider takes whole numbers; its maximum never falls below its minimum, so min 5 and max
    // 3 give 5..5.
    FSlider->setRange(min, std::max(min, RoundToInt(FMax)));
    UpdateLegend();
    UpdateColor();
}

void TfrmValue::SetStep(int step)
{
    FSlider->SetStep(step);
}

QString TfrmValue::Units() const
{
    return lblUnit->text();
}

void TfrmValue::SetUnits(const QString &units)
{
    lblUnit->setText(units);
    UpdateLegend();
}

void TfrmValue::SetDecimalSeparator(QChar separator)
{
    FDecimalSeparator = separator;
    UpdateLegend();
    UpdateColor();
    // The slider reads the edit again, since the same text now means another number.
    FSlider->ReadEdit();
}

void TfrmValue::UpdateLegend()
{
    lblLegend->setText(RangeLegend(FMin, FMax, Units(), FDecimalSeparator));
}

void TfrmValue::UpdateColor()
{
    // Only the enabled looks change colour; a switched-off edit stays greyed.
    QPalette p = palette();
    if (!HasValue()) {
        p.setColor(QPalette::Active, QPalette::Text, Qt::red);
        p.setColor(QPalette::Inactive, QPalette::Text, Qt::red);
    }
    editValue->setPalette(p);
}

void TfrmValue::TextChanged()
{
    UpdateColor();
    if (OnChange)
        OnChange(*this);
}

void TfrmValue::SetValue(double value)
{
    const QString text = FormatValueText(value, FDecimalSeparator);
    if (!FInputOn) {
        // The fixed text stays on show; the value waits for switching on.
        FSavedText = text;
        return;
    }
    editValue->setText(text);
    UpdateColor();
}

double TfrmValue::Value() const
{
    const std::optional<double> v = ReadText();
    if (!v)
        throw EValueConvertError(QCoreApplication::translate("ValueFrame", "'%1' не является вещественным числом").arg(editValue->text()));
    // Values beyond the tolerance are returned unchanged, not refused; HasValue tells whether they
    // lie in range.
    return SnapToRange(*v, FMin, FMax, FTolerance);
}

bool TfrmValue::HasValue() const
{
    const std::optional<double> v = ReadText();
    // The band is inclusive: with 20..1000 and 2.5, 1002.5 passes and 1002.6 does not.
    return v && *v >= FMin - FTolerance && *v <= FMax + FTolerance;
}

bool TfrmValue::BelowRange() const
{
    const std::optional<double> v = ReadText();
    return v && *v < FMin - FTolerance;
}

bool TfrmValue::AboveRange() const
{
    const std::optional<double> v = ReadText();
    return v && *v > FMax + FTolerance;
}

void TfrmValue::Clear()
{
    // clear() on an empty edit emits no textChanged, so TextChanged is called directly to keep
    // OnChange firing.
    if (editValue->text().isEmpty())
        TextChanged();
    else
        editValue->clear();
}

void TfrmValue::SetDisabledText(const QString &text)
{
    FDisabledText = text;
    // While input is on the text is only stored, shown at the next switch-off.
    if (!FInputOn)
        editValue->setText(text);
}

void TfrmValue::SetInputOn(bool on)
{
    // Repeated calls return here, so FSavedText is never overwritten with the disabled text.
    if (on == FInputOn)
        return;
    FInputOn = on;
    if (!on) {
        // Saved before the edit receives the disabled text; the slider is hidden because its
        // button is about to be disabled.
        FSavedText = editValue->text();
        if (SliderShown())
            ShowSlider(false);
    }
    lblLegend->setVisible(on);
    editValue->setEnabled(on);
    btnModeChange->setEnabled(on);
    // Setting the text emits textChanged, so the colour and OnChange follow the switch.
    editValue->setText(on ? FSavedText : FDisabledText);
}

bool TfrmValue::SliderShown() const
{
    return !FSlider->isHidden();
}

void TfrmValue::ToggleSlider()
{
    ShowSlider(!SliderShown());
}

void TfrmValue::ShowSlider(bool show)
{
    // Taken before hiding, because hiding the slider takes its focus away.
    const bool sliderHadFocus = FSlider->hasFocus();
    if (show)
        FSlider->ReadEdit();
    FSlider->setVisible(show);
    editValue->setVisible(!show);
    lblUnit->setVisible(!show);
    // The legend returns with the edit only while input is on.
    lblLegend->setVisible(!show && FInputOn);
    if (show)
        FSlider->setFocus();
    else if (sliderHadFocus)
        editValue->setFocus();
}

bool TfrmValue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != editValue)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Shortcuts stay with the edit.
        if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const char32_t c = text.toUcs4().value(0);
        // Both marks insert the frame's separator, so "." typed with ',' as separator gives ",".
        if (c == U',' || c == U'.') {
            editValue->insert(FDecimalSeparator);
            return true;
        }
        // Digits, minus and non-printable keys go to the edit; any other printable key, including
        // "+" and "e", is swallowed below.
        if (!QChar::isPrint(c) || (c >= U'0' && c <= U'9') || c == U'-')
            return false;
        // An Alt chord that no menu took is no typing: it is dropped, not searched for.
        if (OnKey && !(key->modifiers() & Qt::AltModifier))
            OnKey(*this, text);
        // Swallowed even when OnKey is unset or the key came with Alt.
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        editValue->selectAll();
        // A click places the caret after focusing; select again once it has.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, editValue, &QLineEdit::selectAll);
    }
    return false;
}

void TfrmValue::SetIcon(TValueIcon icon)
{
    FIcon = icon;
    RepaintIconArea(IconRect());
}

QRect TfrmValue::IconRect() const
{
    // The icon ends 1 pixel left of the frame; vertically (22 − 16) / 2 = 3 pixels below the
    // edit's top.
    return { x() - 1 - IconSize, y() + editValue->y() + (editValue->height() - IconSize) / 2, IconSize, IconSize };
}

void TfrmValue::DrawIcon(QPainter &painter) const
{
    if (FIcon == TValueIcon::None || !parentWidget() || !isVisibleTo(parentWidget()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to IconRect's corner so the icon's 0..16 coordinates land inside it.
    painter.translate(IconRect().topLeft());
    if (FIcon == TValueIcon::Current)
        DrawCurrentIcon(painter);
    else
        DrawTemperatureIcon(painter);
    painter.restore();
}

void TfrmValue::RepaintIconArea(const QRect &area) const
{
    if (parentWidget())
        parentWidget()->update(area);
}

void TfrmValue::showEvent(QShowEvent *event)
{
    RepaintIconArea(IconRect());
    QWidget::showEvent(event);
}

void TfrmValue::hideEvent(QHideEvent *event)
{
    RepaintIconArea(IconRect());
    QWidget::hideEvent(event);
}

void TfrmValue::moveEvent(QMoveEvent *event)
{
    // Shifting the rect by oldPos − pos gives the old icon area, repainted to erase the icon
    // there.
    RepaintIconArea(IconRect().translated(event->oldPos() - event->pos()));
    RepaintIconArea(IconRect());
    QWidget::moveEvent(event);
}
