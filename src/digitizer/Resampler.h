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

// Where the output samples lie in the source: output pixel (i, j) is centred
// on source position (StartX + i * StepX, StartY + j * StepY), relative to the
// source rectangle's top-left pixel, whose centre is (0, 0).
struct TResampleMapping
{
    double StartX = 0;
    double StartY = 0;
    double StepX = 1;
    double StepY = 1;
};

// Resamples the `source` part of the picture to a picture of `size`. The
// picture is Format_RGB32 or Format_ARGB32_Premultiplied, and so is the
// result. Only the part of the source inside the picture is read (no copy of
// it is made); samples beyond it take the nearest pixels. Without a mapping,
// the source rectangle is stretched onto the whole result.
QImage ResampleImage(const QImage &picture, const QRect &source, QSize size, TResampleKernel kernel);
QImage ResampleImage(
    const QImage &picture, const QRect &source, QSize size, TResampleKernel kernel, const TResampleMapping &mapping);
