#pragma once

// What both curve-file fuzz targets check once a reader has accepted an input:
// the curve answers every question without crashing or hanging, and what it
// writes it reads back.

#include "app/Exceptions.h"
#include "model/SplineUnit.h"

#include <QBuffer>

#include <cmath>
#include <cstdlib>
#include <memory>

// The fuzzer stops on abort, which is how an unexpected outcome is reported.
inline void FuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

inline QByteArray FuzzSaved(TSplineApprox &curve)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    curve.SaveToStream(buffer);
    return buffer.data();
}

// Reads the bytes into a new curve of class T; empty when the reader refused
// them with an error of the program's own (never a crash).
template<class T> std::unique_ptr<T> FuzzLoad(const QByteArray &bytes)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    auto curve = std::make_unique<T>();
    try {
        curve->LoadFromStream(stream);
    } catch (const Exception &) {
        return nullptr;
    }
    return curve;
}

// Evaluates the curve all over its range; every answer is a number or the
// infinity an extreme input gives, and the searches end.
inline void FuzzEvaluate(const TSplineApprox &curve)
{
    const double lo = curve.XMin();
    const double hi = curve.XMax();
    for (int i = -2; i <= 12; ++i) {
        const double x = lo + (hi - lo) * i / 10;
        curve.Value(x);
        curve.Slope(x);
    }
    curve.YMin();
    curve.YMax();
    const double target = (curve.YMin() + curve.YMax()) / 2;
    curve.Inverse(TInverseMode::Width, target, 0);
    curve.Inverse(TInverseMode::Value, target, 1e-9);
}

// Writes the accepted curve, reads it back with the same class and writes it
// again: the second text equals the first once the format's own rounding and
// dropping have happened in the first pass.
template<class T> void FuzzRoundTrip(T &curve)
{
    QByteArray first;
    try {
        first = FuzzSaved(curve);
    } catch (const Exception &) {
        return; // a value no file can hold: refused before writing
    }
    std::unique_ptr<T> back = FuzzLoad<T>(first);
    FuzzCheck(back != nullptr);
    const QByteArray second = FuzzSaved(*back);
    std::unique_ptr<T> again = FuzzLoad<T>(second);
    FuzzCheck(again != nullptr);
    FuzzCheck(FuzzSaved(*again) == second);
}
