/*
 * Checks the main window's picture lists, the program icon and the watermark painter by rendering
 * them and counting opaque pixels. Each list is checked for its count and size, for renders at
 * scale 1 and 2, and for pictures that differ from one another. The watermark is drawn on a
 * transparent canvas, and its text is located by scanning the pixels outside the picture's corner.
 */
#include "support/ImageChecks.h"
#include "windows/MainFormImages.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(MainFormImages, EveryPictureRendersAtOneAndTwoTimes)
{
    struct TCase
    {
        const char *Name;
        TImageList List;
        int Count;
        QSize Size;
    };
    const TCase cases[] = {
        { "main", MainFormImageList(), 4, QSize(16, 16) },
        { "warnings", WarningImageList(), 5, QSize(48, 48) },
        { "watermark", WatermarkImageList(), 1, QSize(22, 14) },
    };
    for (const TCase &c : cases) {
        ASSERT_EQ(c.List.Count(), c.Count) << c.Name;
        EXPECT_EQ(c.List.Size(), c.Size) << c.Name;
        QList<QImage> seen;
        for (int i = 0; i < c.Count; ++i) {
            const QImage one = c.List.Image(i, 1.0);
            const QImage two = c.List.Image(i, 2.0);
            EXPECT_EQ(one.size(), c.Size) << c.Name << i;
            EXPECT_EQ(two.size(), c.Size * 2) << c.Name << i;
            // A picture that failed to load would be transparent.
            EXPECT_GT(OpaquePixels(one), c.Size.width() * c.Size.height() / 8) << c.Name << i;
            // Scale 2 has four times the area, so its opaque count must exceed three times that of
            // scale 1.
            EXPECT_GT(OpaquePixels(two), 3 * OpaquePixels(one)) << c.Name << i;
            EXPECT_FALSE(seen.contains(one)) << c.Name << i << " repeats another picture";
            seen.append(one);
        }
    }
}

TEST(MainFormImages, ProgramIconFromSmallToLarge)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : { 16, 32, 48, 256 }) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        EXPECT_EQ(pixmap.size(), QSize(size, size)) << size;
        EXPECT_GT(OpaquePixels(pixmap.toImage()), size * size / 2) << size;
    }
    EXPECT_EQ(WebSiteName(), QStringLiteral("quarvel.org"));
}

TEST(MainFormImages, WatermarkSitsInTheBottomLeftCorner)
{
    QImage canvas(300, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QRect area(10, 20, 280, 170); // bottom row 189
    QPainter painter(&canvas);
    const QFont font = painter.font();
    const QPen pen = painter.pen();
    DrawWatermark(painter, area);
    // DrawWatermark leaves the painter's font and pen as it found them.
    EXPECT_EQ(painter.font(), font);
    EXPECT_EQ(painter.pen(), pen);
    painter.end();

    // The picture fills its 22 × 14 corner; the text starts 10 pixels to its right.
    const QRect picture(10, 176, 22, 14);
    QRect text;
    bool grey = true;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb pixel = qUnpremultiply(canvas.pixel(x, y));
            if (qAlpha(pixel) == 0 || picture.contains(x, y))
                continue;
            // Every remaining visible pixel widens the text's bounding box.
            text |= QRect(x, y, 1, 1);
            // Grey (the faintest edges of the strokes carry too little colour to tell).
            if (qAlpha(pixel) >= 64)
                grey &= qAbs(qRed(pixel) - 0x80) <= 4 && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
        }
    EXPECT_GT(OpaquePixels(canvas.copy(picture)), 22 * 14 / 2);
    EXPECT_TRUE(grey);
    EXPECT_GT(text.width(), 30);
    EXPECT_GE(text.left(), picture.right() + 1 + 10);
    // picture.right() is 31, so the text must start at x 42, 43 or 44.
    EXPECT_LT(text.left(), picture.right() + 1 + 10 + 3); // "q" starts at the gap's end
    // Centred on the picture.
    EXPECT_GE(text.top(), picture.top() - 2);
    EXPECT_LE(text.bottom(), picture.bottom());
    // The picture's middle row is (176 + 189) / 2 = 182.5.
    EXPECT_NEAR((text.top() + text.bottom()) / 2.0, (picture.top() + picture.bottom()) / 2.0, 3);
}
