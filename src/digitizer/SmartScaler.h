#pragma once

// Scales the visible part of a picture to the control's size and keeps the
// result until a different request (or Forget) comes.
//
// The source rectangle may reach beyond the picture (zoomed out, or panned
// past an edge). Only its part inside the picture is read and resampled, into
// the matching part of the output area (OutputRect); the rest of the area is
// left to the control. So the work and the memory stay within the picture and
// the output area however far the view is zoomed out.

#include <QImage>
#include <QRect>

#include <cstdint>

// Where the part of the source rectangle inside the picture lands in an
// output area of outputSize onto which the whole source rectangle is stretched.
struct TScaleGeometry
{
    QRect Crop; // in the picture; empty when the rectangle misses it
    QRect Target; // in the output area
};
TScaleGeometry MapSourceOntoOutput(QSize picture, const QRect &source, QSize outputSize);

class TSmartScaler
{
public:
    // Quality of Scale when not fast: 0 plain stretch, 1 box, 2 linear,
    // 3 cubic; higher values use the box filter, the resampler's default.
    int DefaultQuality = 3;

    // Quality 0 when fast, else DefaultQuality; then ScaleAt.
    void Scale(const QImage &picture, const QRect &source, bool fast, int outputHeight, int outputWidth);
    // Scales the source rectangle (inclusive corners) onto an output area of
    // outputWidth x outputHeight. Keeps the cached result when the picture,
    // the rectangle and the size are the cached ones and the cached quality is
    // at least the one asked for.
    void ScaleAt(const QImage &picture, const QRect &source, int quality, int outputHeight, int outputWidth);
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
    QRect FSourceRect;
    int FOutputWidth = 0;
    int FOutputHeight = 0;
    int FQuality = 0;
    QImage FOutput;
    QRect FOutputRect;
};
