/*
 * Tests the slider's free functions and a TIntSlider bound to a QLineEdit. SnapToStep and StepFrom
 * keep values on multiples of the step while both range ends stay reachable, and ScaleMarks spaces
 * labels by pixels. The bound slider follows the edit's text, writes keyboard, wheel and mouse
 * choices back into it, and never rewrites it on a range change.
 */
#include "toolkit/IntSlider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

TEST(IntSlider, SnapKeepsBothEndsReachable)
{
    struct Case
    {
        double value;
        int min, max, step, expected;
    };
    // Values snap to multiples of the step, not to min plus steps. So 3.4 gives 5, since 5 is 1.6
    // away and 1 is 2.4 away. An end wins when it is nearer, as 352 is 0.1 from 351.9 while 350 is
    // 1.9 away. Values outside the range clamp, and NaN gives min.
    const Case cases[] = {
        { 349, 1, 352, 5, 350 },
        { 351.9, 1, 352, 5, 352 }, // the end is nearer than the last grid point
        { 3.4, 1, 352, 5, 5 },
        { 2.9, 1, 352, 5, 1 },
        { -7, -40, 85, 5, -5 },
        { -100, -40, 85, 5, -40 },
        { 1e12, 20, 1000, 10, 1000 },
        { 7, 5, 5, 10, 5 },
        { std::nan(""), 20, 1000, 10, 20 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SnapToStep(c.value, c.min, c.max, c.step), c.expected) << c.value << " in " << c.min << ".." << c.max;
}

TEST(IntSlider, StepsMoveOnTheGridAndStopAtTheEnds)
{
    struct Case
    {
        int value, min, max, step, steps, expected;
    };
    // An off-grid value first moves to the next multiple in the direction of travel, so 349 gives
    // 350 going up and 340 going down; a start on the grid moves one whole step. Results clamp to
    // the range.
    const Case cases[] = {
        { 349, 20, 1000, 10, 1, 350 },
        { 350, 20, 1000, 10, 1, 360 },
        { 349, 20, 1000, 10, -1, 340 },
        { 350, 20, 1000, 10, -1, 340 },
        { 350, 20, 1000, 10, 10, 450 },
        { 995, 20, 1000, 10, 1, 1000 },
        { 1000, 20, 1000, 10, 1, 1000 },
        { 21, 20, 1000, 10, -1, 20 },
        { -37, -40, 85, 5, 1, -35 },
        { -37, -40, 85, 5, -1, -40 },
        { 1, 1, 352, 5, 1, 5 },
        { 352, 1, 352, 5, -1, 350 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StepFrom(c.value, c.min, c.max, c.step, c.steps), c.expected)
            << c.value << " by " << c.steps << " x " << c.step;
}

TEST(IntSlider, ScaleLabelsDoNotCrowdAndSitOnMarks)
{
    // 20..1000 on 130 pixels with 28 pixels per label.
    TScaleMarks m = ScaleMarks(20, 1000, 10, 130.0 / 980, 28);
    // At 130 / 980 px per unit, an interval of 200 would leave 26.5 px against the 28 needed,
    // while 500 gives 66.3 px.
    EXPECT_EQ(m.LabelInterval, 500);
    EXPECT_EQ(m.Labels, (QList<int> { 20, 500, 1000 }));
    EXPECT_EQ(m.Ticks, (QList<int> { 20, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000 }));

    // A temperature range with negative numbers; the step is wide enough for marks.
    m = ScaleMarks(-40, 85, 5, 130.0 / 125, 22);
    // At 1.04 px per unit, 50 gives 52 px; the ticks run every 5 from −40 to 85, (85 + 40) / 5 + 1
    // = 26 of them.
    EXPECT_EQ(m.Labels, (QList<int> { -40, 0, 50, 85 }));
    EXPECT_EQ(m.Ticks.value(1), -35);
    EXPECT_EQ(m.Ticks.size(), 26);

    // An interior label too close to an end is left out.
    m = ScaleMarks(0, 105, 1, 1.0, 20);
    // The label 100 is dropped because it lies only 5 px from the 105 end.
    EXPECT_EQ(m.Labels, (QList<int> { 0, 20, 40, 60, 80, 105 }));

    // An empty range gives a single label.
    m = ScaleMarks(5, 5, 1, 0, 20);
    EXPECT_EQ(m.Labels, (QList<int> { 5 }));
}

class IntSliderBound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.resize(160, 38);
        slider.setRange(20, 1000);
        slider.SetStep(10);
        slider.BindEdit(&edit);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&slider, &press);
    }

    QLineEdit edit;
    TIntSlider slider;
};

TEST_F(IntSliderBound, FollowsTheEditAndWritesTheUsersChoice)
{
    // The edit's number, with a comma decimal sign, moves the slider without snapping to the grid
    // of 10; text that is not a number leaves it where it was.
    edit.setText(QStringLiteral("349,4"));
    EXPECT_EQ(slider.value(), 349);
    edit.setText(QStringLiteral("not a number"));
    EXPECT_EQ(slider.value(), 349);
    edit.setText(QStringLiteral("349"));

    Key(Qt::Key_Right);
    EXPECT_EQ(edit.text(), QStringLiteral("350"));
    // PageUp moves ten steps, 350 to 450.
    Key(Qt::Key_PageUp);
    EXPECT_EQ(edit.text(), QStringLiteral("450"));
    Key(Qt::Key_End);
    EXPECT_EQ(edit.text(), QStringLiteral("1000"));
    Key(Qt::Key_Down);
    EXPECT_EQ(edit.text(), QStringLiteral("990"));

    // An angle delta of −240 is two wheel notches, so 990 goes down by two steps to 970.
    QWheelEvent wheel(
        QPointF(50, 10), QPointF(50, 10), {}, QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(edit.text(), QStringLiteral("970"));

    const QPointF at(slider.PositionX(500), 8);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &press);
    EXPECT_EQ(edit.text(), QStringLiteral("500"));
}

TEST_F(IntSliderBound, ARangeChangeNeverRewritesTheEdit)
{
    edit.setText(QStringLiteral("350"));
    // The slider clamps to the new range, but the edit keeps the user's 350, which the slider
    // takes up again once the range allows it.
    slider.setRange(400, 500);
    EXPECT_EQ(slider.value(), 400);
    EXPECT_EQ(edit.text(), QStringLiteral("350"));
    slider.setRange(0, 1000);
    EXPECT_EQ(slider.value(), 350);
}
