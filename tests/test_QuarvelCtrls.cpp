/*
 * Checks the tag control widget against a tag list written to a temporary directory. The list has
 * one tag with a real picture and caption, one with no picture, and one whose picture file is not
 * an image. SetUp writes these files before each test and TearDown resets the global data, so
 * nothing loaded leaks into the next test. Each test builds a control from a tag index and
 * inspects its size, cursor, tooltip, painting and clicked signal.
 */
#include "support/TempDir.h"
#include "support/TestData.h"
#include "windows/QuarvelCtrls.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Positions of the three tags in the bins.xml that SetUp writes, in document order; the control
// takes these as tag indexes.
enum : int { BlueTag, PlainTag, BrokenTag };

class QuarvelCtrls : public testing::Test
{
protected:
    void SetUp() override
    {
        // The written files are the tag list, a solid blue 18 by 12 picture for the blue tag, and
        // plain text stored under the broken tag's picture name.
        OpenTestData(FDir,
            { { QStringLiteral("bins.xml"),
                  "<library><tags><tag name=\"blue\" image=\"blue\" caption=\"Blue light\"/><tag name=\"plain\"/>"
                  "<tag name=\"broken\" image=\"broken\"/></tags><leds/></library>" },
                { QStringLiteral("Tags\\blue.png"), SolidPng(18, 12, qRgb(0, 0, 255)) },
                { QStringLiteral("Tags\\broken.png"), "not a picture" } });
    }
    // Resets the global data after each test so the next test starts from its own files.
    void TearDown() override { ResetGlobalDataForTesting(); }

    // Holds the written files for the life of the fixture.
    TempDir FDir;
};

} // namespace

TEST_F(QuarvelCtrls, TagControlShowsItsPictureFaintly)
{
    QWidget panel;
    TQVTagControl control(&panel, BlueTag);
    EXPECT_EQ(control.TagIndex(), BlueTag);
    // The control takes the picture's own size, and equal minimum and maximum sizes show that it
    // is fixed to it.
    EXPECT_EQ(control.size(), QSize(18, 12));
    EXPECT_EQ(control.minimumSize(), control.maximumSize());
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(control.toolTip(), QStringLiteral("Blue light"));

    // The control is rendered onto white so that the faint picture blends with it and its opacity
    // can be measured.
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // no background of its own
    // Blue at 96 of 255 over white.
    for (QPoint p : { QPoint(0, 0), QPoint(17, 11) }) {
        const QRgb pixel = image.pixel(p);
        EXPECT_EQ(qBlue(pixel), 255);
        // Red falls from 255 by the opacity, so 255 - 96 = 159, with a tolerance of 2 for
        // rounding.
        EXPECT_NEAR(qRed(pixel), 255 - 96, 2);
    }
}

TEST_F(QuarvelCtrls, TagWithoutPictureTakesNoRoom)
{
    // A broken picture is not reported here: the tag is simply not shown.
    for (int tag : { int(PlainTag), int(BrokenTag), 42 }) {
        // Index 42 is past the three tags; a null parent is allowed, and rendering a control of
        // size zero must still return normally.
        TQVTagControl control(nullptr, tag);
        EXPECT_EQ(control.size(), QSize(0, 0)) << tag;
        QImage image(4, 4, QImage::Format_RGB32);
        control.render(&image);
    }
}

TEST_F(QuarvelCtrls, LeftClickReportsTheTag)
{
    TQVTagControl control(nullptr, BlueTag);
    QSignalSpy spy(&control, &TQVTagControl::clicked);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), BlueTag);

    // Other buttons, and a press released outside, do not click.
    QTest::mouseClick(&control, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(5, 5));
    // The release at x 40 lies outside the 18-wide control, so this press must not count as a
    // click.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(spy.count(), 1);
}
