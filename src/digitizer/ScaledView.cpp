/*
 * Keeps the zoom and the pan offset and maps between picture and screen pixels, rounding half to
 * even. Both mappings round the offset to a whole picture pixel first, so panning by fractions
 * adds up while the picture only shifts by whole pixels. WheelZoom and PanMove change the offset
 * in picture pixels, and WheelZoom measures its correction through ScreenToImage.
 */
#include "digitizer/ScaledView.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// Limit is 2^30; results saturate at plus or minus that value.
int RoundHalfEven(double value)
{
    // Well inside int, so sums of a few such values cannot overflow either.
    constexpr double Limit = 1 << 30;
    if (std::isnan(value))
        return 0;
    if (value >= Limit)
        return int(Limit);
    if (value <= -Limit)
        return -int(Limit);
    // nearbyint under the default rounding mode rounds ties to even: 2.5 gives 2, 3.5 gives 4.
    return int(std::nearbyint(value));
}

bool TScaledView::SetZoom(float zoom)
{
    if (!std::isfinite(zoom))
        return false;
    if (zoom < MinZoom)
        zoom = MinZoom;
    if (zoom > MaxZoom)
        zoom = MaxZoom;
    // The comparison is made after clamping, so a request beyond a limit while already at it
    // returns false; WheelZoom relies on this to stop.
    if (zoom == FZoom)
        return false;
    FZoom = zoom;
    return true;
}

void TScaledView::SetOffset(double x, double y)
{
    // Both coordinates are set, or neither.
    if (std::isfinite(x) && std::isfinite(y)) {
        FOffsetX = x;
        FOffsetY = y;
    }
}

QPoint TScaledView::ImageToScreen(QPoint picture) const
{
    // Example: zoom 2 and offset 3.4, which rounds to 3; picture x 5 gives (5 + 3) * 2 = 16.
    return { RoundHalfEven((double(picture.x()) + RoundHalfEven(FOffsetX)) * double(FZoom)),
        RoundHalfEven((double(picture.y()) + RoundHalfEven(FOffsetY)) * double(FZoom)) };
}

QPoint TScaledView::ScreenToImage(QPoint screen) const
{
    // This is the inverse with the same rounding. At zoom 2 and offset 3.4, screen 16 gives 8 - 3
    // = 5, and screen 17 gives 8.5, which rounds to 8, so also 5.
    return { RoundHalfEven(screen.x() / double(FZoom)) - RoundHalfEven(FOffsetX),
        RoundHalfEven(screen.y() / double(FZoom)) - RoundHalfEven(FOffsetY) };
}

QRect TScaledView::VisibleRect(QSize client) const
{
    // The corners are the picture pixels under the first and last screen pixel, both included.
    return QRect(ScreenToImage(QPoint(0, 0)), ScreenToImage(QPoint(client.width() - 1, client.height() - 1)));
}

QRectF TScaledView::VisibleArea(QSize client) const
{
    // Screen pixel i shows the picture at i / Zoom - Round(Offset), in
    // pixel-centre coordinates; its left edge lies half a screen pixel before.
    const double step = 1 / double(FZoom);
    // Example at zoom 2 and offset 0: step 0.5, so the left edge is 0.5 - 0.25 = 0.25, and a
    // client 100 wide covers 50 picture units.
    return QRectF(0.5 - step / 2 - RoundHalfEven(FOffsetX), 0.5 - step / 2 - RoundHalfEven(FOffsetY),
        client.width() * step, client.height() * step);
}

bool TScaledView::WheelZoom(QPoint mouse, int steps)
{
    // Ten steps multiply the zoom by about 2.
    static const float StepUp = float(std::pow(2.0, 0.1));
    static const float StepDown = float(std::pow(2.0, -0.1));
    bool changed = false;
    for (int i = 0; i < std::abs(steps); ++i) {
        // The offset is moved by the difference between the picture pixel under the mouse before
        // and after the step, so that pixel returns under the mouse, to whole-pixel precision.
        const QPoint p0 = ScreenToImage(mouse);
        if (!SetZoom(FZoom * (steps > 0 ? StepUp : StepDown)))
            break;
        const QPoint p1 = ScreenToImage(mouse);
        FOffsetX -= p0.x() - p1.x();
        FOffsetY -= p0.y() - p1.y();
        changed = true;
    }
    return changed;
}

void TScaledView::BeginPan(QPoint mouse)
{
    FPanning = true;
    FAnchor = mouse;
}

bool TScaledView::PanMove(QPoint mouse)
{
    if (!FPanning)
        return false;
    const int dx = mouse.x() - FAnchor.x();
    const int dy = mouse.y() - FAnchor.y();
    // Below the threshold on both axes the anchor stays put, so small motions add up until one
    // axis reaches 5 pixels.
    if (std::abs(dx) < PanThreshold && std::abs(dy) < PanThreshold)
        return false;
    // Dividing by the zoom turns screen pixels into picture pixels; the offset keeps the fraction.
    FOffsetX += dx / double(FZoom);
    FOffsetY += dy / double(FZoom);
    FAnchor = mouse;
    return true;
}
