#pragma once

// Scales the visible part of a picture to the control's size and keeps the
// result until a different request (or Forget) comes.
//
// The source area is in picture coordinates where pixel (x, y) covers
// [x, x + 1) x [y, y + 1); it is stretched onto the whole output area, so
// its fractions count and the picture lands exactly where the control's
// mappings put its pixels. The area may reach beyond the picture (zoomed
// out, or panned past an edge): only its part inside the picture is read and
// resampled, into the matching part of the output area (OutputRect); the
// rest is left to the control. So the work and the memory stay within the
// picture and the output area however far the view is zoomed out.

#include "digitizer/Resampler.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <cstdint>

// Where the picture lands when the source area is stretched onto an output
// area of outputSize: the output pixels whose centres fall inside the
// picture (Target), the picture pixels they need, with a margin for the
// kernel (Crop), and where the target's samples lie in the crop.
struct TScaleGeometry
{
    QRect Crop; // empty when the area misses the picture
    QRect Target;
    TResampleMapping Mapping; // relative to Crop
};
TScaleGeometry MapSourceOntoOutput(QSize picture, const QRectF &source, QSize outputSize);

class TSmartScaler
{
public:
    // Quality of Scale when not fast: 0 plain stretch, 1 box, 2 linear,
    // 3 cubic; higher values use the box filter, the resampler's default.
    int DefaultQuality = 3;

    // Quality 0 when fast, else DefaultQuality; then ScaleAt.
    void Scale(const QImage &picture, const QRectF &source, bool fast, int outputHeight, int outputWidth);
    // Scales the source area onto an output area of outputWidth x
    // outputHeight. Keeps the cached result when the picture, the area and the
    // size are the cached ones and the cached quality is at least the one
    // asked for.
    void ScaleAt(const QImage &picture, const QRectF &source, int quality, int outputHeight, int outputWidth);
    // Drops the cache: the next request scales anew.
    void Forget();

    // The scaled picture part and where it lies in the output area.
    const QImage &Output() const { return FOutput; }
    QRect OutputRect() const { return FOutputRect; }
    int Quality() const { return FQuality; }
    bool Cached() const { return FHasSource; }

private:
    bool FHasSource = false;
    int64_t FSourceKey = 0; // the picture's cache key: it changes when the picture does
    QRectF FSourceRect;
    int FOutputWidth = 0;
    int FOutputHeight = 0;
    int FQuality = 0;
    QImage FOutput;
    QRect FOutputRect;
};
