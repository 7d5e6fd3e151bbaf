/*
 * Provides a horizontal integer slider whose positions snap to a step grid plus both ends, and
 * whose scale marks adapt to its width and font. Free functions compute the snapping, the keyboard
 * stepping and where marks go; the widget maps positions to pixels between TrackLeft and
 * TrackRight and back. Mouse, key and wheel input all end in Choose, which sets the value and
 * writes it into the bound edit with FWriting set, so the edit's textChanged handler does not read
 * it back. Text the user types flows the other way through ReadEdit.
 */
#include "toolkit/IntSlider.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Geometry of the drawing, in pixels from the top.
constexpr int ThumbRadius = 6;
constexpr int TrackY = 8; // centre line of the groove and the thumb
constexpr int TickTop = 16;
constexpr int MinorTick = 3;
constexpr int MajorTick = 5;
constexpr int LabelTop = 21;
constexpr int LabelGap = 6; // free pixels between neighbouring labels
constexpr int MinTickGap = 4; // closer marks would merge into a grey bar
constexpr int WheelNotch = 120;

// Rounds toward minus infinity, unlike /, e.g. FloorDiv(-7, 5) is -2 where -7 / 5 is -1.
long long FloorDiv(long long a, long long b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

long long CeilDiv(long long a, long long b)
{
    // E.g. CeilDiv(7, 5) = -FloorDiv(-7, 5) = 2.
    return -FloorDiv(-a, b);
}

} // namespace

int SnapToStep(double value, int min, int max, int step)
{
    // An empty range or NaN gives min; these checks also settle values beyond the ends before any
    // grid arithmetic.
    if (max <= min || std::isnan(value) || value <= min)
        return min;
    if (value >= max)
        return max;
    step = std::max(step, 1);
    // Starting from the nearer end keeps ends off the grid reachable: with min 3, max 98 and step
    // 10, 96 gives 98 because 100 lies outside, while 92 gives 90, the grid point winning ties.
    int best = std::abs(value - min) <= std::abs(max - value) ? min : max;
    const double grid = std::round(value / step) * step;
    if (grid >= min && grid <= max && std::abs(value - grid) <= std::abs(value - best))
        best = int(grid);
    return best;
}

int StepFrom(int value, int min, int max, int step, int steps)
{
    if (max <= min)
        return min;
    step = std::max(step, 1);
    long long v = std::clamp(value, min, max);
    // Flooring before stepping up and ceiling before stepping down lands an off-grid value on its
    // neighbouring grid point: 23 with step 10 goes to 30 or 20, while 30 goes to 40 or 20; long
    // long keeps the product from overflowing before the clamp.
    if (steps > 0)
        v = (FloorDiv(v, step) + steps) * step;
    else if (steps < 0)
        v = (CeilDiv(v, step) + steps) * step;
    // The clamp keeps an off-grid end reachable: from 98 with max 98 and step 10, one step up
    // gives 100, clamped to 98, and one step down gives 90.
    return int(std::clamp<long long>(v, min, max));
}

TScaleMarks ScaleMarks(int min, int max, int step, double pixelsPerUnit, double labelSpace)
{
    TScaleMarks marks;
    // A degenerate range gets a single label and tick at min and leaves LabelInterval at 0.
    if (max <= min || !(pixelsPerUnit > 0)) {
        marks.Labels = { min };
        marks.Ticks = { min };
        return marks;
    }
    const long long range = (long long)max - min;
    // The smallest of 1, 2, 5, 10, 20, 50, ... whose labels do not crowd; past
    // the range itself only the two ends are labelled.
    long long interval = 0;
    for (long long base = 1; interval == 0; base *= 10) {
        for (long long factor : { 1, 2, 5 }) {
            // The range test ends the search even when pixelsPerUnit is tiny; with 1.5 pixels per
            // unit and 30 pixels of label space, 1, 2, 5 and 10 give too few pixels and 20 gives
            // 30, so the interval is 20.
            if (factor * base * pixelsPerUnit >= labelSpace || factor * base >= range) {
                interval = factor * base;
                break;
            }
        }
    }
    marks.LabelInterval = int(interval);

    // Inner marks closer than gap pixels to either end are dropped so they do not overlap the end
    // marks or labels.
    const auto farFromEnds
        = [&](long long v, double gap) { return (v - min) * pixelsPerUnit >= gap && (max - v) * pixelsPerUnit >= gap; };
    marks.Labels.append(min);
    // Starts at the first multiple of interval above min, e.g. min -7 with interval 5 starts at
    // -5.
    for (long long v = (FloorDiv(min, interval) + 1) * interval; v < max; v += interval) {
        if (farFromEnds(v, labelSpace))
            marks.Labels.append(int(v));
    }
    marks.Labels.append(max);

    // Minor marks on the user's grid when it is wide enough, else on an even
    // division of the label interval, so labels always sit on a mark.
    long long tick = interval;
    for (long long candidate : { (long long)std::max(step, 1), interval / 5, interval / 2 }) {
        // A candidate must divide the interval and lie at least MinTickGap pixels apart: with
        // interval 20, step 3 and 1.5 pixels per unit, 3 does not divide 20 and 4 (6 pixels) is
        // taken; if none qualifies the tick stays at the interval.
        if (candidate >= 1 && interval % candidate == 0 && candidate * pixelsPerUnit >= MinTickGap) {
            tick = candidate;
            break;
        }
    }
    marks.Ticks.append(min);
    for (long long v = (FloorDiv(min, tick) + 1) * tick; v < max; v += tick) {
        if (farFromEnds(v, MinTickGap / 2.0))
            marks.Ticks.append(int(v));
    }
    marks.Ticks.append(max);
    return marks;
}

TIntSlider::TIntSlider(QWidget *parent)
    : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 100);
}

void TIntSlider::BindEdit(QLineEdit *edit, TReader reader)
{
    disconnect(FEditConnection);
    FEdit = edit;
    // The previous edit's connection is cut above; a null reader is replaced by a default that
    // accepts a comma as the decimal point.
    FReader = reader ? std::move(reader) : TReader([](const QString &text) -> std::optional<double> {
        QString t = text.trimmed();
        t.replace(u',', u'.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    });
    if (edit) {
        FEditConnection = connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!FWriting)
                ReadEdit();
        });
        // Reading the current text at once puts the slider where the edit already stands.
        ReadEdit();
    }
}

QLineEdit *TIntSlider::BoundEdit() const
{
    return FEdit;
}

void TIntSlider::SetStep(int step)
{
    setSingleStep(std::max(step, 1));
    update();
}

void TIntSlider::ReadEdit()
{
    if (!FEdit || !FReader)
        return;
    const std::optional<double> v = FReader(FEdit->text());
    if (v && std::isfinite(*v))
        setValue(int(std::lround(std::clamp(*v, double(minimum()), double(maximum())))));
}

void TIntSlider::Choose(int position)
{
    position = std::clamp(position, minimum(), maximum());
    // An unchanged position writes nothing, so moving within one grid cell does not rewrite the
    // edit.
    if (position == value())
        return;
    setValue(position);
    if (FEdit) {
        FWriting = true;
        // Writes value() after setValue, the position the slider actually holds.
        FEdit->setText(QString::number(value()));
        FWriting = false;
    }
}

void TIntSlider::sliderChange(SliderChange change)
{
    // A new range may have clamped the position; the edit still knows the number.
    if (change == SliderRangeChange)
        ReadEdit();
    QAbstractSlider::sliderChange(change);
}

QFont TIntSlider::LabelFont() const
{
    QFont f = font();
    // Shrinks to 85 percent whether the font is set in points or in pixels, e.g. 12 pixels become
    // 10, with 8 pixels as the floor.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 0.85);
    else
        f.setPixelSize(std::max(8, f.pixelSize() * 85 / 100));
    return f;
}

int TIntSlider::LabelWidth() const
{
    const QFontMetrics fm(LabelFont());
    return std::max(fm.horizontalAdvance(QString::number(minimum())), fm.horizontalAdvance(QString::number(maximum())));
}

int TIntSlider::TrackLeft() const
{
    // The margin fits the thumb and half of the wider end label, which is centred on the track's
    // end.
    return std::max(ThumbRadius + 1, LabelWidth() / 2 + 1);
}

int TIntSlider::TrackRight() const
{
    // At least one pixel of track, so the divisions in PositionAtX and CurrentMarks never divide
    // by zero.
    return std::max(TrackLeft() + 1, width() - TrackLeft() - 1);
}

int TIntSlider::PositionX(int position) const
{
    const int left = TrackLeft();
    if (maximum() <= minimum())
        return left;
    // A linear map, e.g. width 200 with an 11-pixel margin gives a track from 11 to 188, and
    // position 50 of 0..100 lands at 11 + round(88.5) = 100.
    return left
        + int(std::lround(double(position - minimum()) * (TrackRight() - left) / (double(maximum()) - minimum())));
}

int TIntSlider::PositionAtX(double x) const
{
    const int left = TrackLeft();
    const double v = minimum() + (x - left) * (double(maximum()) - minimum()) / (TrackRight() - left);
    // The inverse of PositionX, then snapped, so a pointer between grid points picks the nearest
    // one.
    return SnapToStep(v, minimum(), maximum(), singleStep());
}

TScaleMarks TIntSlider::CurrentMarks() const
{
    const double span = double(maximum()) - minimum();
    // An empty range gives 0 pixels per unit, which ScaleMarks treats as degenerate.
    const double ppu = span > 0 ? (TrackRight() - TrackLeft()) / span : 0;
    return ScaleMarks(minimum(), maximum(), singleStep(), ppu, LabelWidth() + LabelGap);
}

QSize TIntSlider::sizeHint() const
{
    return { 160, 38 };
}

QSize TIntSlider::minimumSizeHint() const
{
    return { 4 * ThumbRadius, LabelTop + QFontMetrics(LabelFont()).height() };
}

void TIntSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette &pal = palette();
    const int left = TrackLeft();
    const int right = TrackRight();
    const int thumbX = PositionX(value());

    // Groove, filled up to the position.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(group, QPalette::Mid));
    // A 4-pixel groove centred on TrackY, its filled part ending at the thumb centre.
    p.drawRoundedRect(QRectF(left, TrackY - 2, right - left, 4), 2, 2);
    p.setBrush(pal.color(group, isEnabled() ? QPalette::Highlight : QPalette::Mid));
    p.drawRoundedRect(QRectF(left, TrackY - 2, thumbX - left, 4), 2, 2);

    // Scale: hairline marks on whole pixels, labels centred under theirs.
    const TScaleMarks marks = CurrentMarks();
    // Antialiasing off with a 0-width cosmetic pen puts marks on whole pixels; each label draws
    // its longer mark over any minor mark at the same place.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pal.color(group, QPalette::WindowText), 0));
    for (int v : marks.Ticks)
        p.drawLine(PositionX(v), TickTop, PositionX(v), TickTop + MinorTick - 1);
    p.setFont(LabelFont());
    const int labelWidth = LabelWidth() + LabelGap;
    for (int v : marks.Labels) {
        const int x = PositionX(v);
        p.drawLine(x, TickTop, x, TickTop + MajorTick - 1);
        p.drawText(QRect(x - labelWidth / 2, LabelTop, labelWidth, height() - LabelTop),
            Qt::AlignHCenter | Qt::AlignTop, QString::number(v));
    }

    // Thumb; the focus shows in its rim.
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset and the one-pixel-smaller diameter put the rim on pixel centres.
    p.setPen(QPen(pal.color(group, hasFocus() ? QPalette::Highlight : QPalette::Dark), hasFocus() ? 1.5 : 1));
    p.setBrush(pal.color(group, QPalette::Button));
    p.drawEllipse(
        QRectF(thumbX - ThumbRadius + 0.5, TrackY - ThumbRadius + 0.5, 2 * ThumbRadius - 1, 2 * ThumbRadius - 1));
}

void TIntSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int x = int(event->position().x());
    const int thumbX = PositionX(value());
    // Grabbing the thumb keeps it under the pointer; elsewhere it jumps there first.
    if (std::abs(x - thumbX) <= ThumbRadius) {
        // The grab offset keeps the thumb from jumping by up to ThumbRadius when the drag starts.
        FDragOffset = x - thumbX;
    } else {
        FDragOffset = 0;
        Choose(PositionAtX(x));
    }
    FDragging = true;
    event->accept();
}

void TIntSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!FDragging) {
        event->ignore();
        return;
    }
    // Subtracting the grab offset snaps the thumb centre, not the pointer, to the nearest
    // position.
    Choose(PositionAtX(event->position().x() - FDragOffset));
    event->accept();
}

void TIntSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of any other button leaves a left-button drag running.
    if (event->button() == Qt::LeftButton)
        FDragging = false;
    event->accept();
}

void TIntSlider::keyPressEvent(QKeyEvent *event)
{
    constexpr int PageSteps = 10;
    // Each step goes to the next grid point as StepFrom defines it; the page keys move ten grid
    // points.
    const auto move = [this](int steps) { Choose(StepFrom(value(), minimum(), maximum(), singleStep(), steps)); };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        move(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        move(1);
        break;
    case Qt::Key_PageDown:
        move(-PageSteps);
        break;
    case Qt::Key_PageUp:
        move(PageSteps);
        break;
    case Qt::Key_Home:
        Choose(minimum());
        break;
    case Qt::Key_End:
        Choose(maximum());
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void TIntSlider::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A horizontal turn counts only when there is no vertical one.
    FWheelDelta += delta.y() != 0 ? delta.y() : delta.x();
    const int steps = FWheelDelta / WheelNotch;
    // The remainder waits for the next event, so small high-resolution deltas add up: three deltas
    // of 40 step on the third; division truncates toward zero, so -130 gives -1 and keeps -10.
    FWheelDelta -= steps * WheelNotch;
    if (steps != 0)
        Choose(StepFrom(value(), minimum(), maximum(), singleStep(), steps));
    event->accept();
}
