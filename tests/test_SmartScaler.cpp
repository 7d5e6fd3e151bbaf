// Scaling the visible part of a picture: the cache rule, the kernels of our
// own, and the part of the view that lies outside the picture.

#include "digitizer/Resampler.h"
#include "digitizer/ScaledView.h"
#include "digitizer/SmartScaler.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/resource.h>

namespace {

QImage Checker(int w, int h, int cell)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, ((x / cell + y / cell) % 2) ? 0xFFFFFFFF : 0xFF000000);
    return picture;
}

long MaxResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST(SmartScaler, CacheRule)
{
    QImage picture = Checker(200, 100, 10);
    TSmartScaler scaler;
    EXPECT_EQ(scaler.DefaultQuality, 3);
    const QRectF source(0, 0, 200, 100);
    scaler.Scale(picture, source, false, 50, 100);
    EXPECT_EQ(scaler.Quality(), 3);
    const qint64 first = scaler.Output().cacheKey();

    // The same request, or one of lower quality, keeps the result.
    scaler.Scale(picture, source, false, 50, 100);
    scaler.Scale(picture, source, true, 50, 100);
    scaler.ScaleAt(picture, source, 2, 50, 100);
    EXPECT_EQ(scaler.Output().cacheKey(), first);
    EXPECT_EQ(scaler.Quality(), 3);

    // Anything else scales anew: a higher quality, another rectangle or size,
    // a changed picture, or after Forget.
    scaler.ScaleAt(picture, source, 4, 50, 100);
    EXPECT_NE(scaler.Output().cacheKey(), first);
    qint64 last = scaler.Output().cacheKey();
    for (int step = 0; step < 4; ++step) {
        switch (step) {
        case 0:
            scaler.ScaleAt(picture, source.adjusted(1, 0, 0, 0), 4, 50, 100);
            break;
        case 1:
            scaler.ScaleAt(picture, source.adjusted(1, 0, 0, 0), 4, 51, 100);
            break;
        case 2:
            picture.setPixel(0, 0, 0xFF123456);
            scaler.ScaleAt(picture, source.adjusted(1, 0, 0, 0), 4, 51, 100);
            break;
        case 3:
            scaler.Forget();
            EXPECT_FALSE(scaler.Cached());
            scaler.ScaleAt(picture, source.adjusted(1, 0, 0, 0), 4, 51, 100);
            break;
        }
        SCOPED_TRACE(step);
        EXPECT_NE(scaler.Output().cacheKey(), last);
        last = scaler.Output().cacheKey();
    }
    // Fast is quality 0, a plain stretch.
    scaler.Forget();
    scaler.Scale(picture, source, true, 50, 100);
    EXPECT_EQ(scaler.Quality(), 0);
}

TEST(SmartScaler, OnlyThePartInsideThePictureIsScaled)
{
    // A 100 x 50 picture seen through a rectangle twice its size that starts
    // 50 pixels left of and 25 above it, onto 400 x 200: the picture fills the
    // middle quarter.
    const QImage picture = Checker(100, 50, 5);
    const TScaleGeometry geometry = MapSourceOntoOutput(picture.size(), QRectF(-50, -25, 200, 100), QSize(400, 200));
    EXPECT_EQ(geometry.Crop, QRect(0, 0, 100, 50));
    EXPECT_EQ(geometry.Target, QRect(100, 50, 200, 100));
    // Wholly outside: nothing.
    EXPECT_TRUE(MapSourceOntoOutput(picture.size(), QRectF(100, 0, 10, 10), QSize(40, 40)).Crop.isEmpty());

    for (int quality : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(quality);
        TSmartScaler scaler;
        scaler.ScaleAt(picture, QRectF(-50, -25, 200, 100), quality, 200, 400);
        EXPECT_EQ(scaler.OutputRect(), QRect(100, 50, 200, 100));
        ASSERT_EQ(scaler.Output().size(), QSize(200, 100));
        // The checker's cells, doubled, in place.
        EXPECT_EQ(scaler.Output().pixel(4, 4), 0xFF000000);
        EXPECT_EQ(scaler.Output().pixel(14, 4), 0xFFFFFFFF);
    }
}

TEST(SmartScaler, ThePictureLiesWhereTheMappingsPutIt)
{
    // One black pixel on white: at every zoom and offset it is drawn centred
    // on the screen pixel ImageToScreen gives it, so a marker placed there
    // covers it. (Stretching the whole-pixel visible rectangle instead would
    // drift by up to a picture pixel across the client when zoomed in.)
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QPoint dot(250, 130);
    picture.setPixel(dot, qRgb(0, 0, 0));
    const QSize client(1000, 700);
    for (float zoom : { 1.0f, 2.5f, 4.0f, 5.3f, 64.0f }) {
        for (int quality : { 0, 3 }) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", quality " << quality);
            TScaledView view;
            view.SetZoom(zoom);
            view.SetOffset(-(dot.x() - 900 / zoom), -(dot.y() - 600 / zoom));
            TSmartScaler scaler;
            scaler.ScaleAt(picture, view.VisibleArea(client), quality, client.height(), client.width());
            QImage shown(client, QImage::Format_RGB32);
            shown.fill(Qt::gray);
            QPainter(&shown).drawImage(scaler.OutputRect().topLeft(), scaler.Output());
            const QPoint at = view.ImageToScreen(dot);
            ASSERT_TRUE(QRect(QPoint(0, 0), client).contains(at));
            EXPECT_LT(qGray(shown.pixel(at)), 100);
            const int half = int(zoom / 2);
            for (QPoint d : { QPoint(1, 0), QPoint(0, 1) }) {
                if (quality == 0) {
                    // The pixel's square reaches half a zoom either way.
                    for (QPoint side : { d, -d }) {
                        if (half >= 3) {
                            EXPECT_LT(qGray(shown.pixel(at + side * (half - 2))), 100);
                        }
                        EXPECT_GT(qGray(shown.pixel(at + side * (half + 2))), 155);
                    }
                } else if (zoom == std::floor(zoom)) {
                    // Interpolated: the same on both sides (at a whole zoom the
                    // pixel's centre is a screen pixel, not rounded to one).
                    EXPECT_NEAR(qGray(shown.pixel(at + d * half)), qGray(shown.pixel(at - d * half)), 8);
                    EXPECT_NEAR(qGray(shown.pixel(at + d * (half + 1))), qGray(shown.pixel(at - d * (half + 1))), 8);
                }
            }
        }
    }
}

TEST(SmartScaler, FarZoomOutStaysSmallInMemory)
{
    // A view 64 times the size of a 1000 x 700 client: the visible rectangle
    // is 64000 x 44800 pixels, 11 GB as a crop. Only the picture is read.
    const QImage picture = Checker(3000, 2000, 50);
    const long before = MaxResidentKb();
    TSmartScaler scaler;
    for (int quality : { 0, 3 }) {
        scaler.ScaleAt(picture, QRectF(-30000, -20000, 64000, 44800), quality, 700, 1000);
        EXPECT_EQ(scaler.OutputRect(), QRect(469, 312, 47, 32));
        EXPECT_EQ(scaler.Output().size(), QSize(47, 32));
    }
    EXPECT_LT(MaxResidentKb() - before, 64 * 1024);
}

TEST(Resampler, KernelsKeepFlatAreasAndScaleOneIsExact)
{
    QImage flat(37, 23, QImage::Format_RGB32);
    flat.fill(QColor(200, 100, 7));
    const QImage checker = Checker(40, 30, 1);
    for (TResampleKernel kernel : { TResampleKernel::Box, TResampleKernel::Linear, TResampleKernel::Cubic }) {
        SCOPED_TRACE(int(kernel));
        for (QSize size : { QSize(5, 3), QSize(9, 5), QSize(37, 23), QSize(111, 80) }) {
            const QImage out = ResampleImage(flat, flat.rect(), size, kernel);
            ASSERT_EQ(out.size(), size);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(out.pixel(x, y), flat.pixel(0, 0)) << x << "," << y;
        }
        // A sub-rectangle at scale 1 is a copy of it, even of a one-pixel checker.
        const QRect part(3, 4, 20, 10);
        EXPECT_EQ(ResampleImage(checker, part, part.size(), kernel), checker.copy(part));
    }
}

TEST(Resampler, FiltersAverageAndInterpolate)
{
    // Halving a one-pixel checker averages it to grey with every kernel, so
    // no line disappears as it would with plain stretching.
    const QImage checker = Checker(40, 40, 1);
    for (TResampleKernel kernel : { TResampleKernel::Box, TResampleKernel::Linear, TResampleKernel::Cubic }) {
        const QImage half = ResampleImage(checker, checker.rect(), QSize(20, 20), kernel);
        EXPECT_NEAR(qRed(half.pixel(10, 10)), 128, 2) << int(kernel);
    }
    // Doubling a black-white pair: the box repeats pixels, the linear filter
    // puts the mean between them, the cubic overshoots and is clamped.
    QImage pair(2, 1, QImage::Format_RGB32);
    pair.setPixel(0, 0, 0xFF000000);
    pair.setPixel(1, 0, 0xFFFFFFFF);
    const QImage box = ResampleImage(pair, pair.rect(), QSize(4, 1), TResampleKernel::Box);
    EXPECT_EQ(qRed(box.pixel(1, 0)), 0);
    EXPECT_EQ(qRed(box.pixel(2, 0)), 255);
    const QImage linear = ResampleImage(pair, pair.rect(), QSize(4, 1), TResampleKernel::Linear);
    EXPECT_EQ(qRed(linear.pixel(1, 0)), 64);
    EXPECT_EQ(qRed(linear.pixel(2, 0)), 191);
    // Premultiplied pictures keep their colours within their alpha.
    QImage alpha(8, 8, QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::transparent);
    QPainter(&alpha).fillRect(2, 2, 4, 4, QColor(255, 255, 255, 128));
    const QImage up = ResampleImage(alpha, alpha.rect(), QSize(24, 24), TResampleKernel::Cubic);
    EXPECT_EQ(up.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const uchar *p = up.constScanLine(y) + x * 4;
            ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << x << "," << y;
        }
}
