#include "support/TempDir.h"
#include "toolkit/ImageList.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A red square on the grid, and a green bar half a unit wide that only a 2x
// rendering can show as whole pixels.
const QByteArray Picture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
  <rect x="4" y="4" width="8" height="8" fill="#ff0000"/>
  <rect x="14" y="0" width="0.5" height="16" fill="#00ff00"/>
</svg>)";

class ImageList : public testing::Test
{
protected:
    TImageList List() const
    {
        return TImageList(QSize(16, 16),
            { FDir.write(QStringLiteral("a.svg"), Picture), FDir.write(QStringLiteral("broken.svg"), "<svg"),
                FDir.file(QStringLiteral("missing.svg")) });
    }

    TempDir FDir;
};

bool IsRed(QRgb pixel)
{
    return pixel == qRgba(255, 0, 0, 255);
}

} // namespace

TEST_F(ImageList, RendersOnThePixelGridAtEachRatio)
{
    const TImageList list = List();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Size(), QSize(16, 16));
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);

    struct TCase
    {
        qreal Ratio;
        int Pixels;
    };
    for (const TCase &c : { TCase { 1.0, 16 }, TCase { 2.0, 32 }, TCase { 1.5, 24 } }) {
        const QPixmap pixmap = list.Pixmap(0, c.Ratio);
        EXPECT_EQ(pixmap.size(), QSize(c.Pixels, c.Pixels)) << c.Ratio;
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16)) << c.Ratio;
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        const int edge = qRound(4 * c.Ratio);
        EXPECT_TRUE(IsRed(image.pixel(edge, edge))) << c.Ratio;
        EXPECT_EQ(qAlpha(image.pixel(edge - 1, edge - 1)), 0) << c.Ratio;
    }
    // Half a unit is a whole pixel at 2x only.
    EXPECT_EQ(qAlpha(list.Image(0, 2.0).pixel(28, 8)), 255);
    EXPECT_LT(qAlpha(list.Image(0, 1.0).pixel(14, 8)), 255);

    // Unreadable sources give transparent images of the list's size.
    for (int index : { 1, 2 }) {
        const QImage image = list.Image(index).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0);
    }
}

TEST_F(ImageList, DrawsAtThePaintersRatio)
{
    const TImageList list = List();
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2.0);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        list.Draw(painter, 10, 6, 0);
        list.Draw(painter, 0, 0, 3); // out of range: nothing
        list.Draw(painter, 0, 0, -1);
    }
    const QImage drawn = canvas.convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(IsRed(drawn.pixel(28, 20))); // (10 + 4, 6 + 4) logical
    EXPECT_EQ(qAlpha(drawn.pixel(27, 19)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(48, 20)), 255); // the half-unit bar at x 24 logical
    EXPECT_EQ(qAlpha(drawn.pixel(2, 2)), 0);
}

TEST_F(ImageList, CachesAndShares)
{
    const TImageList list = List();
    const TImageList copy = list;
    EXPECT_EQ(list.Pixmap(0, 2.0).cacheKey(), copy.Pixmap(0, 2.0).cacheKey());
    EXPECT_NE(list.Pixmap(0, 1.0).cacheKey(), list.Pixmap(0, 2.0).cacheKey());

    EXPECT_TRUE(list.Pixmap(3).isNull());
    EXPECT_EQ(TImageList().Count(), 0);
    EXPECT_TRUE(TImageList().Pixmap(0).isNull());
    EXPECT_TRUE(list.Icon(-1).isNull());
    const QIcon icon = list.Icon(0);
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
}

TEST_F(ImageList, IconsRenderOnDemandFromTheFittingPicture)
{
    // A 16-pixel picture (red square) and a 48-pixel one (all blue).
    const TImageList small = List();
    const TImageList large(QSize(48, 48),
        { FDir.write(QStringLiteral("large.svg"),
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><rect width="48" height="48" fill="#0000ff"/></svg>)") });
    const QIcon icon = TImageList::MultiSizeIcon({ { large, 0 }, { small, 0 } });
    const auto centre = [&](int size) { return icon.pixmap(QSize(size, size), 1.0).toImage().pixel(size / 2, size / 2); };
    EXPECT_TRUE(IsRed(centre(16)));
    EXPECT_TRUE(IsRed(centre(32))); // still below the large picture's size
    EXPECT_EQ(centre(48), qRgba(0, 0, 255, 255));
    EXPECT_EQ(centre(256), qRgba(0, 0, 255, 255));
    EXPECT_TRUE(IsRed(centre(8))); // the smallest picture serves smaller sizes
    EXPECT_EQ(icon.pixmap(QSize(100, 40), 1.0).size(), QSize(40, 40)); // never larger than asked
    EXPECT_EQ(icon.availableSizes(), QList<QSize>({ QSize(16, 16), QSize(48, 48) }));

    // A disabled icon is drawn differently, as the style greys it.
    EXPECT_NE(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage(), icon.pixmap(QSize(16, 16)).toImage());
    EXPECT_TRUE(TImageList::MultiSizeIcon({}).isNull());
}
