// The picture control driven as a user drives it: wheel zoom, middle-button
// panning, the area outside the picture, loading and saving.

#include "digitizer/ScaledImage.h"
#include "library/BitmapLoader.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets a 400 x 300 control showing a 200 x 100 red picture on a distinct background
// colour; it is exposed before the test starts.
class ScaledImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Control.resize(400, 300);
        // The control's background role gets its own colour, so areas outside the picture can be
        // told from it.
        QPalette palette = Control.palette();
        palette.setColor(Control.backgroundRole(), Background);
        Control.setPalette(palette);
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::red);
        Control.SetPicture(picture);
        Control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Control));
    }

    // Sends a vertical wheel event straight to the control; in Qt, 120 units of angle delta are
    // one ordinary notch.
    void Wheel(QPoint at, int delta)
    {
        QWheelEvent event(at, Control.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Control, &event);
    }

    // Grabbing renders the widget, so this also runs a paint.
    QImage Shown() { return Control.grab().toImage(); }

    const QColor Background { 10, 200, 30 };
    TScaledImage Control;
};

} // namespace

TEST_F(ScaledImageTest, FineWheelAddsUpToOneStepAroundTheMouse)
{
    const QPoint mouse(150, 80);
    const QPoint under = Control.ScreenToImage(mouse);
    // Three fine deltas of 40 add up to 120, one full step.
    for (int i = 0; i < 3; ++i)
        Wheel(mouse, 40);
    EXPECT_EQ(Control.Zoom(), float(std::pow(2.0, 0.1)));
    EXPECT_EQ(Control.ScreenToImage(mouse), under);
    // Two full steps back from 2^0.1 land at 2^-0.1, checked with a tolerance for single
    // precision.
    Wheel(mouse, -120);
    Wheel(mouse, -120);
    EXPECT_NEAR(Control.Zoom(), std::pow(2.0, -0.1), 1e-6);
    EXPECT_EQ(Control.ScreenToImage(mouse), under);
}

TEST_F(ScaledImageTest, MiddleButtonPansFromFivePixelsFastThenFull)
{
    Control.SetZoom(2);
    QTest::mousePress(&Control, Qt::MiddleButton, {}, { 100, 100 });
    EXPECT_TRUE(Control.Panning());
    EXPECT_TRUE(Control.hasFocus());
    // Four pixels on each axis is still short of the start.
    QTest::mouseMove(&Control, { 104, 104 });
    EXPECT_EQ(Control.OffsetX(), 0);
    EXPECT_EQ(Control.OffsetY(), 0);
    QTest::mouseMove(&Control, { 105, 100 });
    // Five screen pixels at zoom 2 are 2.5 picture pixels of offset.
    EXPECT_EQ(Control.OffsetX(), 2.5);
    // A paint during the pan leaves the scaler at quality 0; after release the next paint uses
    // quality 3.
    Shown();
    EXPECT_EQ(Control.Scaler().Quality(), 0);
    QTest::mouseRelease(&Control, Qt::MiddleButton, {}, { 105, 100 });
    EXPECT_FALSE(Control.Panning());
    Shown();
    EXPECT_EQ(Control.Scaler().Quality(), 3);
}

TEST_F(ScaledImageTest, OutsideThePictureShowsTheControlsColour)
{
    // At zoom 1 with offset (50, 20), the picture covers screen x 50..249 and y 20..119, and the
    // checks sit just inside and just outside those edges.
    Control.SetOffset(50, 20);
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixelColor(10, 10), Background);
    EXPECT_EQ(shown.pixelColor(60, 30), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(249, 119), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(251, 60), Background);
    EXPECT_EQ(shown.pixelColor(60, 121), Background);

    // Zoomed far out: the picture is a few pixels, the scaled part is no
    // larger than what shows of it.
    Control.SetOffset(0, 0);
    Control.SetZoom(1.0f / 1000);
    // A zoom below the lower limit is clamped to MinZoom.
    EXPECT_EQ(Control.Zoom(), MinZoom);
    const QImage far = Shown();
    EXPECT_EQ(far.pixelColor(1, 0), QColor(Qt::red));
    EXPECT_EQ(far.pixelColor(5, 0), Background);
    EXPECT_LE(Control.Scaler().Output().width(), 4);
}

TEST_F(ScaledImageTest, LoadsByContentAndKeepsThePictureOnError)
{
    TempDir dir;
    // PNG data under a ".bmp" name: the content decides.
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // PNG data is written, then renamed to ".bmp", so the extension and the content disagree.
    SaveBitmapToFile(blue, dir.file(QStringLiteral("blue.png")));
    QFile::rename(dir.file(QStringLiteral("blue.png")), dir.file(QStringLiteral("blue.bmp")));
    Control.LoadFromFile(dir.file(QStringLiteral("blue.bmp")));
    EXPECT_EQ(Control.Picture().size(), QSize(30, 20));
    EXPECT_EQ(Shown().pixelColor(5, 5), QColor(Qt::blue));

    // Sixteen bytes that begin like a PNG file and then break off.
    dir.write(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n broken", 16));
    EXPECT_THROW(Control.LoadFromFile(dir.file(QStringLiteral("broken.png"))), EInvalidGraphic);
    EXPECT_THROW(Control.LoadFromFile(dir.file(QStringLiteral("missing.png"))), Exception);
    // Neither failed load replaced the 30 x 20 blue picture.
    EXPECT_EQ(Control.Picture().size(), QSize(30, 20));

    // The saved copy is read back to check that the blue pixels survived.
    Control.SaveToFile(dir.file(QStringLiteral("copy.bmp")));
    QImage copy;
    LoadBitmapFromFile(copy, dir.file(QStringLiteral("copy.bmp")));
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::blue));

    // Clearing leaves a null picture, and the background shows where it was.
    Control.Clear();
    EXPECT_TRUE(Control.Picture().isNull());
    EXPECT_EQ(Shown().pixelColor(5, 5), Background);
}

TEST_F(ScaledImageTest, MagnifierShowsFourTimesTheZoom)
{
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(50, 50, qRgb(0, 0, 0));
    Control.SetPicture(picture);
    Control.SetMagnifier(true);
    // At zoom 1 the cursor at (50, 50) is over the black pixel.
    QTest::mouseMove(&Control, { 50, 50 });
    const QImage shown = Shown();
    // The loupe sits right of and below the cursor. The black pixel under the
    // cursor is a 4 x 4 square in its middle; the XOR cross-hair through the
    // middle shows black on the white paper.
    const QPoint middle(50 + 16 + 60, 50 + 16 + 60);
    int black = 0;
    // Counts black pixels in a 13 x 13 area, leaving out the cross-hair's row and column. The 4 x
    // 4 square leaves 16 if the cross misses it and 9 (3 x 3) if both lines cross it.
    for (int y = middle.y() - 6; y <= middle.y() + 6; ++y)
        for (int x = middle.x() - 6; x <= middle.x() + 6; ++x)
            if (x != middle.x() && y != middle.y())
                black += shown.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GE(black, 9);
    EXPECT_LE(black, 16);
    // Forty pixels above the middle, the cross-hair column is black and three pixels beside it the
    // paper is white.
    EXPECT_EQ(shown.pixelColor(middle.x(), middle.y() - 40), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(middle.x() + 3, middle.y() - 40), QColor(Qt::white));
    Control.SetMagnifier(false);
    // With the magnifier off, the loupe's middle shows the white picture again.
    EXPECT_EQ(Control.grab().toImage().pixelColor(middle), QColor(Qt::white));
}
