#pragma once

// Pixel checks shared by the picture and style tests.

#include <QImage>

// Pixels that are not fully transparent.
inline int OpaquePixels(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}
