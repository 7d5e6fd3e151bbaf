// The markers' drawing (types 0 to 7, XOR or copy pen) and hit boxes.

#include "digitizer/VisualMarkers.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Left half black, right half white: an XOR marker must show on both.
QImage HalfAndHalf()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, 100, 100, Qt::black);
    return image;
}

QImage Drawn(const TMarkerStyle &style, QPoint at, QImage image = HalfAndHalf())
{
    QPainter painter(&image);
    DrawMarker(painter, style, at, image.rect(), QStringLiteral("12.5"), QStringLiteral("0.25"));
    return image;
}

bool Inverted(const QImage &before, const QImage &after, QPoint p)
{
    return (after.pixel(p) & 0xFFFFFF) == (~before.pixel(p) & 0xFFFFFF);
}

} // namespace

TEST(VisualMarkers, EachTypeDrawsItsShape)
{
    const QImage before = HalfAndHalf();
    struct
    {
        uint8_t Type;
        std::vector<QPoint> Marked; // inverted by the XOR pen
        std::vector<QPoint> Untouched;
    } cases[] = {
        { 0, {}, { { 95, 50 }, { 90, 45 } } },
        { 7, {}, { { 95, 50 }, { 90, 45 } } },
        { 1, { { 90, 45 }, { 100, 55 }, { 95, 45 } }, { { 95, 50 }, { 10, 50 } } },
        { 2, { { 95, 50 }, { 90, 50 }, { 95, 55 } }, { { 90, 45 }, { 10, 50 } } },
        { 3, { { 0, 50 }, { 50, 50 }, { 95, 99 }, { 95, 70 }, { 90, 45 } }, { { 120, 50 }, { 95, 20 } } },
        { 4, { { 90, 50 }, { 95, 45 } }, { { 95, 50 }, { 90, 45 } } },
        { 255, {}, { { 95, 50 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Type));
        TMarkerStyle style;
        style.PointType = c.Type;
        style.PenWidth = 1;
        const QImage after = Drawn(style, { 95, 50 });
        for (QPoint p : c.Marked)
            EXPECT_TRUE(Inverted(before, after, p)) << p.x() << "," << p.y();
        for (QPoint p : c.Untouched)
            EXPECT_EQ(after.pixel(p), before.pixel(p)) << p.x() << "," << p.y();
    }
    // Where the cross's lines meet, XOR inverts once, not twice.
    TMarkerStyle cross;
    cross.PointType = 2;
    EXPECT_TRUE(Inverted(before, Drawn(cross, { 150, 50 }), { 150, 50 }));
}

TEST(VisualMarkers, CopyPenPaintsItsColourAndSizeZeroDropsTheSquare)
{
    TMarkerStyle style;
    style.PointType = 1;
    style.XorMode = false;
    style.Color = QColor(255, 0, 0);
    style.PenWidth = 3;
    const QImage square = Drawn(style, { 95, 50 });
    // Three pixels wide across the outline, on black and on white alike.
    for (QPoint p : { QPoint(89, 50), QPoint(90, 50), QPoint(91, 50), QPoint(100, 50), QPoint(95, 45) })
        EXPECT_EQ(square.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();

    style.PointType = 3;
    style.Size = 0;
    style.PenWidth = 1;
    const QImage guides = Drawn(style, { 150, 40 });
    EXPECT_EQ(guides.pixel(150, 99), qRgb(255, 0, 0));
    EXPECT_EQ(guides.pixel(0, 40), qRgb(255, 0, 0));
    EXPECT_EQ(guides.pixel(151, 35), qRgb(255, 255, 255)); // no square
}

TEST(VisualMarkers, CalibrationPointsCarryLabels)
{
    TMarkerStyle style;
    style.PointType = 5;
    style.XorMode = false;
    style.Color = Qt::red;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        DrawMarker(painter, style, { 150, 100 }, image.rect(), QStringLiteral("12.5"), QStringLiteral("0.25"));
    }
    // Black text: the y value above the horizontal guide at the left edge,
    // the x value right of the vertical guide at the bottom edge.
    auto hasText = [&](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasText(QRect(2, 70, 40, 28)));
    EXPECT_TRUE(hasText(QRect(153, 170, 40, 28)));
    EXPECT_FALSE(hasText(QRect(2, 102, 40, 60)));

    EXPECT_EQ(FormatMarkerLabel(0.25, u""), QStringLiteral("0.25"));
    EXPECT_EQ(FormatMarkerLabel(1.0 / 3, u"0.0"), QStringLiteral("0.3"));
}

TEST(VisualMarkers, HitBoxTakesLeftAndTopEdgesOnly)
{
    const QPoint marker(50, 50);
    const struct
    {
        QPoint Mouse;
        bool Hit;
    } cases[] = {
        { { 45, 45 }, true }, // left and top edges
        { { 54, 54 }, true },
        { { 55, 50 }, false }, // right edge
        { { 50, 55 }, false }, // bottom edge
        { { 44, 50 }, false },
        { { 50, 44 }, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkerHit(5, marker, c.Mouse), c.Hit) << c.Mouse.x() << "," << c.Mouse.y();
    EXPECT_FALSE(MarkerHit(0, marker, marker));
}
