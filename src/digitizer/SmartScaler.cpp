#include "digitizer/SmartScaler.h"

#include "digitizer/Resampler.h"
#include "digitizer/ScaledView.h"

#include <QPainter>

TScaleGeometry MapSourceOntoOutput(QSize picture, const QRect &source, QSize outputSize)
{
    TScaleGeometry geometry;
    if (source.width() <= 0 || source.height() <= 0 || outputSize.isEmpty())
        return geometry;
    const QRect crop = source & QRect(QPoint(0, 0), picture);
    if (crop.isEmpty())
        return geometry;
    const double sx = double(outputSize.width()) / source.width();
    const double sy = double(outputSize.height()) / source.height();
    const int left = RoundHalfEven((crop.left() - source.left()) * sx);
    const int top = RoundHalfEven((crop.top() - source.top()) * sy);
    // At least one output pixel for a part that is there at all.
    const int right = std::max(left + 1, RoundHalfEven((crop.right() + 1 - source.left()) * sx));
    const int bottom = std::max(top + 1, RoundHalfEven((crop.bottom() + 1 - source.top()) * sy));
    geometry.Crop = crop;
    geometry.Target = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), outputSize);
    if (geometry.Target.isEmpty())
        geometry = TScaleGeometry();
    return geometry;
}

void TSmartScaler::Scale(const QImage &picture, const QRect &source, bool fast, int outputHeight, int outputWidth)
{
    ScaleAt(picture, source, fast ? 0 : DefaultQuality, outputHeight, outputWidth);
}

void TSmartScaler::ScaleAt(const QImage &picture, const QRect &source, int quality, int outputHeight, int outputWidth)
{
    if (FHasSource && FSourceKey == picture.cacheKey() && FSourceRect == source && FOutputWidth == outputWidth
        && FOutputHeight == outputHeight && FQuality >= quality)
        return;

    FOutput = QImage();
    FOutputRect = QRect();
    const TScaleGeometry geometry = MapSourceOntoOutput(picture.size(), source, QSize(outputWidth, outputHeight));
    if (!geometry.Crop.isEmpty()) {
        const QImage::Format format
            = picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        if (quality <= 0) {
            FOutput = QImage(geometry.Target.size(), format);
            FOutput.fill(Qt::transparent);
            QPainter painter(&FOutput);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QRect(QPoint(0, 0), geometry.Target.size()), picture, geometry.Crop);
        } else {
            const TResampleKernel kernel = quality == 2 ? TResampleKernel::Linear
                : quality == 3                          ? TResampleKernel::Cubic
                                                        : TResampleKernel::Box;
            if (picture.format() == format)
                FOutput = ResampleImage(picture, geometry.Crop, geometry.Target.size(), kernel);
            else // only the visible part is converted
                FOutput = ResampleImage(picture.copy(geometry.Crop).convertToFormat(format),
                    QRect(QPoint(0, 0), geometry.Crop.size()), geometry.Target.size(), kernel);
        }
        if (!FOutput.isNull())
            FOutputRect = geometry.Target;
    }

    FHasSource = true;
    FSourceKey = picture.cacheKey();
    FSourceRect = source;
    FOutputWidth = outputWidth;
    FOutputHeight = outputHeight;
    FQuality = quality;
}

void TSmartScaler::Forget()
{
    FHasSource = false;
}
