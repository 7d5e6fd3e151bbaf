#include "toolkit/SpeedButton.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class Owner
{
public:
    std::vector<int> *Calls;
    int Id;
    void Clicked(TSpeedButton *sender)
    {
        Calls->push_back(Id);
        Sender = sender;
    }
    void Other(TSpeedButton *) { Calls->push_back(-Id); }
    TSpeedButton *Sender = nullptr;
};

} // namespace

TEST(SpeedButton, ClickNotifiesInPriorityOrder)
{
    TSpeedButton button;
    button.resize(14, 69);
    std::vector<int> calls;
    Owner first { &calls, 1 }, second { &calls, 2 }, third { &calls, 3 };
    button.OnClickList.AddHandler(&first, 5, { &first, &Owner::Clicked });
    button.OnClickList.AddHandler(&second, 0, { &second, &Owner::Clicked });
    button.OnClickList.AddHandler(&third, 5, { &third, &Owner::Clicked });
    // The same routine of the same owner stays one entry; another routine is added.
    button.OnClickList.AddHandler(&first, 0, { &first, &Owner::Clicked });
    button.OnClickList.AddHandler(&first, 7, { &first, &Owner::Other });
    EXPECT_EQ(button.OnClickList.Count(), 4);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<int> { 2, 1, 3, -1 }));
    EXPECT_EQ(first.Sender, &button);

    // Only the left button clicks, and only while enabled.
    calls.clear();
    QTest::mouseClick(&button, Qt::RightButton);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(calls.empty());

    // A click from code or the keyboard counts as well.
    button.setEnabled(true);
    button.click();
    EXPECT_EQ(calls.size(), 4u);
}

TEST(SpeedButton, RepeatsWhileHeld)
{
    TSpeedButton button;
    button.resize(14, 69);
    std::vector<int> calls;
    Owner owner { &calls, 1 };
    button.OnClickList.AddHandler(&owner, 0, { &owner, &Owner::Clicked });
    button.SetRepeatWhilePressed(true);
    EXPECT_TRUE(button.RepeatWhilePressed());

    // Notified as the button goes down, not again on the release.
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(calls.size(), 1u);
    QTest::qWait(button.autoRepeatDelay() + 3 * button.autoRepeatInterval());
    const size_t held = calls.size();
    EXPECT_GE(held, 2u);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(calls.size(), held);
}

TEST(SpeedButton, GlyphKeepsItsSizeOnANarrowButton)
{
    QPixmap small(12, 16), large(24, 32);
    small.fill(Qt::red);
    large.fill(Qt::red);
    large.setDevicePixelRatio(2.0);
    QIcon glyph;
    glyph.addPixmap(large);
    glyph.addPixmap(small);
    TSpeedButton button(glyph);
    EXPECT_EQ(button.iconSize(), QSize(12, 16));
    button.setFixedSize(14, 69);

    // Neither shrunk to the button's content area nor blurred: 12 × 16 red pixels, centred.
    QImage image(button.size(), QImage::Format_RGB32);
    button.render(&image);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_EQ(red, 12 * 16);
    EXPECT_EQ(image.pixel(1, 26), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(12, 41), qRgb(255, 0, 0));
}
