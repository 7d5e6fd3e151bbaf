/*
 * Tests TLedIconControl, a 50 by 50 widget that paints the picture of the TAppLED given to SetLED,
 * centred over whatever lies beneath it, or a silver question mark when there is no LED or no
 * library record. Painted renders the control onto white, and SilverPixels counts exact silver
 * pixels to detect the mark. PaintCounter counts paint events through an event filter, which shows
 * which LED's changes lead to a repaint. The fixture library has one LED with a 10 by 6 green PNG
 * and one LED without a picture.
 */
#include "library/BitmapLoader.h"
#include "model/LedClassApp.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "windows/LedIconControl.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

// Pixels of the question mark's silver (antialiased edges aside).
int SilverPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(0xC0, 0xC0, 0xC0);
    return count;
}

// The control as it paints itself, over white.
QImage Painted(TLedIconControl &control)
{
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class PaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter only counts and returns false, so the control still handles each event
        // itself.
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};

class LedIconControl : public testing::Test
{
protected:
    void SetUp() override
    {
        OpenTestData(FDir,
            { { QStringLiteral("bins.xml"),
                  "<library><leds>"
                  "<led Name=\"Pictured\"><png-picture filename=\"p.png\"/><bins><bin name=\"A\" "
                  "value=\"1\"/></bins></led>"
                  "<led Name=\"Plain\"><bins><bin name=\"A\" value=\"1\"/></bins></led>"
                  "</leds></library>" },
                { QStringLiteral("p.png"), SolidPng(10, 6, qRgb(0, 160, 0)) } });
    }
    void TearDown() override { ResetGlobalDataForTesting(); }

    TempDir FDir;
};

} // namespace

TEST_F(LedIconControl, QuestionMarkWithoutLEDOrRecord)
{
    TAppLED led; // outlives the control that follows it
    TLedIconControl control;
    // With no LED, the size is already 50 by 50, the box that the centring below is measured in.
    EXPECT_EQ(control.size(), QSize(50, 50));
    const QImage empty = Painted(control);
    EXPECT_GT(SilverPixels(empty), 10);
    EXPECT_EQ(empty.pixel(0, 0), qRgb(255, 255, 255)); // no background of its own

    // A name that is not in the library paints exactly as no LED at all.
    led.SetFamily(QStringLiteral("Not in the library"));
    control.SetLED(&led);
    EXPECT_EQ(Painted(control), empty);
}

TEST_F(LedIconControl, PictureCentred)
{
    TAppLED led;
    led.SetFamily(QStringLiteral("Pictured"));
    TLedIconControl control;
    control.SetLED(&led);
    const QImage image = Painted(control);
    EXPECT_EQ(SilverPixels(image), 0);
    // 10 × 6 in 50 × 50: from (20, 22) to (29, 27).
    EXPECT_EQ(image.pixel(20, 22), qRgb(0, 160, 0));
    EXPECT_EQ(image.pixel(29, 27), qRgb(0, 160, 0));
    EXPECT_EQ(image.pixel(19, 22), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(30, 28), qRgb(255, 255, 255));

    // A record without a picture shows nothing.
    led.SetFamily(QStringLiteral("Plain"));
    EXPECT_EQ(Painted(control).pixel(25, 25), qRgb(255, 255, 255));
    EXPECT_EQ(SilverPixels(Painted(control)), 0);
}

TEST_F(LedIconControl, RepaintsWhenItsLEDChanges)
{
    TAppLED shown;
    TAppLED other;
    TLedIconControl control;
    PaintCounter counter;
    control.installEventFilter(&counter);
    // Switching from other to shown must stop notifications from other, which other.Changed()
    // checks below.
    control.SetLED(&other);
    control.SetLED(&shown);
    control.show();
    QApplication::processEvents();
    const int initial = counter.Paints;

    shown.SetFamily(QStringLiteral("Pictured"));
    QApplication::processEvents();
    EXPECT_GT(counter.Paints, initial);

    // The LED it no longer shows does not reach it.
    const int before = counter.Paints;
    other.Changed();
    QApplication::processEvents();
    EXPECT_EQ(counter.Paints, before);

    // With no LED the control follows none, so a later change of shown adds no paint beyond the
    // one the switch itself queued.
    control.SetLED(nullptr);
    const int after = counter.Paints + 1; // the switch itself repaints
    QApplication::processEvents();
    shown.Changed();
    QApplication::processEvents();
    EXPECT_EQ(counter.Paints, after);
}
