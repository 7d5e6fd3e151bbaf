/*
 * Scales the visible part of a picture into an output image and caches the result. MapAxis works
 * out, for each axis, which output pixels show the picture and which cropped picture range their
 * kernel needs. ScaleAt then either stretches with QPainter (quality 0) or resamples the crop with
 * a box, linear or cubic kernel. The cache key is the picture's cache key, the source area, the
 * output size and the quality, so repeated paints reuse the result and a higher quality replaces a
 * fast one.
 */
#include "digitizer/SmartScaler.h"

#include "digitizer/Resampler.h"
#include "digitizer/ScaledView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// One axis of MapSourceOntoOutput: the first and last output pixel whose
// centre lies inside the picture, and the pixel range they need.
struct TAxis
{
    // The defaults describe an empty range (First greater than Last).
    int First = 0, Last = -1; // output pixels
    int CropFirst = 0, CropLast = -1; // picture pixels
    double Start = 0, Step = 1; // centre of output First, relative to CropFirst
};

// Returns an empty axis for a source length that is not positive (NaN included), or for an empty
// output or picture.
TAxis MapAxis(int pictureLength, double sourceStart, double sourceLength, int outputLength)
{
    TAxis axis;
    if (!(sourceLength > 0) || outputLength <= 0 || pictureLength <= 0)
        return axis;
    const double step = sourceLength / outputLength;
    // Output pixel i is centred on e(i) = sourceStart + (i + 0.5) * step; it
    // shows the picture when 0 <= e(i) < pictureLength.
    const double first = std::ceil(-sourceStart / step - 0.5);
    const double last = std::ceil((pictureLength - sourceStart) / step - 0.5) - 1;
    axis.First = int(std::clamp(first, 0.0, double(outputLength)));
    axis.Last = int(std::clamp(last, -1.0, double(outputLength - 1)));
    if (axis.First > axis.Last)
        return axis;
    // Pixel centres sit at +0.5; the kernel reaches two samples (widened
    // when reducing) beyond the outermost centres.
    const double margin = 2 * std::max(step, 1.0) + 1;
    // These positions are in pixel-index units. In the example above, firstCentre = -10 + 5.5 * 2
    // - 0.5 = 0.5, so CropFirst = floor(-4.5) clamps to 0 and Start = 0.5; lastCentre = 98.5, so
    // CropLast = 104 clamps to 99.
    const double firstCentre = sourceStart + (axis.First + 0.5) * step - 0.5;
    const double lastCentre = sourceStart + (axis.Last + 0.5) * step - 0.5;
    axis.CropFirst = int(std::clamp(std::floor(firstCentre - margin), 0.0, double(pictureLength - 1)));
    axis.CropLast = int(std::clamp(std::ceil(lastCentre + margin), 0.0, double(pictureLength - 1)));
    axis.Start = firstCentre - axis.CropFirst;
    axis.Step = step;
    return axis;
}

} // namespace

TScaleGeometry MapSourceOntoOutput(QSize picture, const QRectF &source, QSize outputSize)
{
    TScaleGeometry geometry;
    const TAxis x = MapAxis(picture.width(), source.left(), source.width(), outputSize.width());
    const TAxis y = MapAxis(picture.height(), source.top(), source.height(), outputSize.height());
    // If either axis misses the picture, the geometry is returned with an empty Crop.
    if (x.First > x.Last || y.First > y.Last)
        return geometry;
    geometry.Crop = QRect(QPoint(x.CropFirst, y.CropFirst), QPoint(x.CropLast, y.CropLast));
    geometry.Target = QRect(QPoint(x.First, y.First), QPoint(x.Last, y.Last));
    geometry.Mapping = { x.Start, y.Start, x.Step, y.Step };
    return geometry;
}

// Note the argument order: height, then width.
void TSmartScaler::Scale(const QImage &picture, const QRectF &source, bool fast, int outputHeight, int outputWidth)
{
    ScaleAt(picture, source, fast ? 0 : DefaultQuality, outputHeight, outputWidth);
}

void TSmartScaler::ScaleAt(const QImage &picture, const QRectF &source, int quality, int outputHeight, int outputWidth)
{
    // A request for a lower quality is met by the cached higher one, so a fast repaint after a
    // fine one keeps the fine output.
    if (FHasSource && FSourceKey == picture.cacheKey() && FSourceRect == source && FOutputWidth == outputWidth
        && FOutputHeight == outputHeight && FQuality >= quality)
        return;

    // Cleared first, so any request that produces nothing leaves an empty output.
    FOutput = QImage();
    FOutputRect = QRect();
    const TScaleGeometry geometry = MapSourceOntoOutput(picture.size(), source, QSize(outputWidth, outputHeight));
    // When the area misses the picture, the request is still stored below, so the same miss is not
    // mapped again.
    if (!geometry.Crop.isEmpty()) {
        const QImage::Format format
            = picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        const QSize size = geometry.Target.size();
        const TResampleMapping &m = geometry.Mapping;
        if (quality <= 0) {
            // The target's area in the picture, edges at whole pixels.
            const QRectF area(geometry.Crop.left() + m.StartX + 0.5 - m.StepX / 2,
                geometry.Crop.top() + m.StartY + 0.5 - m.StepY / 2, size.width() * m.StepX, size.height() * m.StepY);
            FOutput = QImage(size, format);
            FOutput.fill(Qt::transparent);
            QPainter painter(&FOutput);
            // Source mode copies the pixels, alpha included, instead of blending them over the
            // transparent fill.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture, area);
        } else {
            // Quality 2 gives linear and 3 cubic; 1 and any other positive value give the box
            // kernel.
            const TResampleKernel kernel = quality == 2 ? TResampleKernel::Linear
                : quality == 3                          ? TResampleKernel::Cubic
                                                        : TResampleKernel::Box;
            // A picture already in the target format is read in place through the crop rectangle.
            // Otherwise only the crop is copied and converted, and it is addressed from its
            // origin, which matches the mapping since it is relative to Crop.
            if (picture.format() == format)
                FOutput = ResampleImage(picture, geometry.Crop, size, kernel, m);
            else // only the part needed is converted
                FOutput = ResampleImage(picture.copy(geometry.Crop).convertToFormat(format),
                    QRect(QPoint(0, 0), geometry.Crop.size()), size, kernel, m);
        }
        // OutputRect is only set when the resampler returned an image.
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
    // Only the key is dropped; Output and OutputRect stay readable until the next request.
    FHasSource = false;
}
