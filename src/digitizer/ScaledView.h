#pragma once

// Zoom and pan of the picture control, kept apart from the widget so the
// mappings are exact and testable: screen pixels per picture pixel (`Zoom`)
// and the pan offset in picture pixels. Every rounding is half to even.

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

// The zoom stays within this range: far beyond it a screen pixel stands for
// thousands of picture pixels (or the reverse) and nothing useful is left to see.
inline constexpr float MinZoom = 1.0f / 64;
inline constexpr float MaxZoom = 64;

// Rounds half to even; values beyond the integer range saturate (NaN gives 0),
// so a wild value can never overflow an integer.
int RoundHalfEven(double value);

class TScaledView
{
public:
    float Zoom() const { return FZoom; }
    double OffsetX() const { return FOffsetX; }
    double OffsetY() const { return FOffsetY; }

    // Clamped to [MinZoom, MaxZoom]; a value that is not finite is ignored.
    // True when the zoom changed.
    bool SetZoom(float zoom);
    void SetOffset(double x, double y);

    // x = Round((px + Round(OffsetX)) * Zoom), y likewise.
    QPoint ImageToScreen(QPoint picture) const;
    // px = Round(x / Zoom) - Round(OffsetX), py likewise.
    QPoint ScreenToImage(QPoint screen) const;

    // The picture rectangle (inclusive corners) that a client of this size shows.
    QRect VisibleRect(QSize client) const;
    // The same exactly, in picture coordinates where pixel (x, y) covers
    // [x, x + 1) x [y, y + 1): drawn this way, each picture pixel lies
    // centred on the screen pixel ImageToScreen gives it.
    QRectF VisibleArea(QSize client) const;

    // Wheel steps (positive zooms in): each multiplies the zoom by 2^0.1 or
    // 2^-0.1 and moves the offset so that the picture point under the mouse
    // stays there. True when anything changed.
    bool WheelZoom(QPoint mouse, int steps);

    // Middle-button panning: the picture follows the mouse once it is at least
    // PanThreshold screen pixels away from the anchor in x or y.
    static constexpr int PanThreshold = 5;
    void BeginPan(QPoint mouse);
    // True when the offset moved (the anchor then moves to the mouse).
    bool PanMove(QPoint mouse);
    void EndPan() { FPanning = false; }
    bool Panning() const { return FPanning; }

private:
    float FZoom = 1;
    double FOffsetX = 0;
    double FOffsetY = 0;
    bool FPanning = false;
    QPoint FAnchor;
};
