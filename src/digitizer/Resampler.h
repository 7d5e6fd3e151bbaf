#pragma once

// Kernel resampling of 32-bit pictures with box, linear and cubic filters.
// Reducing widens the kernel by the reduction factor, so every source pixel
// contributes and thin chart lines do not vanish or alias.

#include <QImage>
#include <QRect>
#include <QSize>

enum class TResampleKernel {
    Box,
    Linear,
    Cubic, // Keys' cubic with a = -0.5
};

// Resamples the `source` part of the picture (inside it) to a picture of
// `size`. The picture is Format_RGB32 or Format_ARGB32_Premultiplied, and so
// is the result. Only the source part is read; no copy of it is made.
QImage ResampleImage(const QImage &picture, const QRect &source, QSize size, TResampleKernel kernel);
