// The digitizer's exact mappings: screen <-> picture through the view's zoom
// and offset, picture <-> chart values through the coordinate box.

#include "digitizer/CoordBox.h"
#include "digitizer/ScaledView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Which mapping a table row checks.
enum TMapping { ToScreen, ToImage, ToValue, ToPixel };

// One table row; each mapping reads only its own fields, and Box is used only by ToValue and
// ToPixel.
struct TMappingCase
{
    const char *Name;
    TMapping Mapping;
    float Zoom = 1;
    double OffsetX = 0, OffsetY = 0;
    QPoint Point; // picture or screen point
    double X = 0, Y = 0; // chart values for ValueToPixel
    QPoint ExpectedPoint;
    double ExpectedX = 0, ExpectedY = 0;
    TCoordBox Box = {};
};

// P1 = (10, 90) stands for (0, 0), P2 = (90, 10) for (100, 1).
const TCoordBox ChartBox { 10, 90, 0, 0, 90, 10, 100, 1 };
// One picture pixel per chart unit from the origin.
const TCoordBox UnitBox { 0, 0, 0, 0, 10, 10, 10, 10 };

} // namespace

TEST(ScaledView, MappingTable)
{
    // Screen = (picture + rounded offset) x zoom: (10 + 3) x 2 = 26 and (10 - 2) x 2 = 16.
    // Dividing by zoom rounds half to even: 1/2 gives 0 and 5/2 gives 2, while 3/2 gives 2 and 7/2
    // gives 4. In ChartBox, pixel x 50 is (50 - 10) / 80 x 100 = 50 and y is (50 - 90) / (10 - 90)
    // = 0.5.
    const TMappingCase cases[] = {
        { "identity at zoom 1", ToScreen, 1, 0, 0, { 37, -5 }, 0, 0, { 37, -5 } },
        { "identity back", ToImage, 1, 0, 0, { 37, -5 }, 0, 0, { 37, -5 } },
        { "offset counts rounded", ToScreen, 2, 3.4, -1.6, { 10, 10 }, 0, 0, { 26, 16 } },
        { "zoom 2 halves to even", ToImage, 2, 0, 0, { 1, 5 }, 0, 0, { 0, 2 } },
        { "zoom 2 odd half up", ToImage, 2, 0, 0, { 3, 7 }, 0, 0, { 2, 4 } },
        { "zoom 0.5 halves to even", ToScreen, 0.5, 0, 0, { 5, 3 }, 0, 0, { 2, 2 } },
        { "offset halves to even", ToImage, 1, 2.5, -0.5, { 0, 0 }, 0, 0, { -2, 0 } },
        { "offset 3.5 rounds up", ToImage, 1, 3.5, 1.5, { 0, 0 }, 0, 0, { -4, -2 } },
        { "box: pixel to value", ToValue, 1, 0, 0, { 50, 50 }, 0, 0, {}, 50, 0.5, ChartBox },
        { "box: calibration pixel", ToValue, 1, 0, 0, { 90, 10 }, 0, 0, {}, 100, 1, ChartBox },
        { "box: value to pixel", ToPixel, 1, 0, 0, {}, 25, 0.25, { 30, 70 }, 0, 0, ChartBox },
        { "box: halves to even", ToPixel, 1, 0, 0, {}, 2.5, -0.5, { 2, 0 }, 0, 0, UnitBox },
        { "box: 3.5 rounds up", ToPixel, 1, 0, 0, {}, 3.5, -1.5, { 4, -2 }, 0, 0, UnitBox },
    };
    for (const TMappingCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh view; the value and pixel mappings use only the box, not the
        // view.
        TScaledView view;
        view.SetZoom(c.Zoom);
        view.SetOffset(c.OffsetX, c.OffsetY);
        switch (c.Mapping) {
        case ToScreen:
            EXPECT_EQ(view.ImageToScreen(c.Point), c.ExpectedPoint);
            break;
        case ToImage:
            EXPECT_EQ(view.ScreenToImage(c.Point), c.ExpectedPoint);
            break;
        case ToValue: {
            const TChartValue value = PixelToValue(c.Box, c.Point);
            EXPECT_DOUBLE_EQ(value.X, c.ExpectedX);
            EXPECT_DOUBLE_EQ(value.Y, c.ExpectedY);
            break;
        }
        case ToPixel:
            EXPECT_EQ(ValueToPixel(c.Box, c.X, c.Y), c.ExpectedPoint);
            break;
        }
    }
}

TEST(ScaledView, InvalidBoxesRaise)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fields run P1X, P1Y, V1X, V1Y, P2X, P2Y, V2X, V2Y; the last box is default-initialised.
    const TCoordBox boxes[] = {
        { 10, 90, 0, 0, 10, 10, 100, 1 }, // one pixel column
        { 10, 90, 0, 0, 90, 90, 100, 1 }, // one pixel row
        { 10, 90, 5, 0, 90, 10, 5, 1 }, // equal x values
        { 10, 90, 0, 1, 90, 10, 100, 1 }, // equal y values
        { 10, 90, nan, 0, 90, 10, 100, 1 }, {}, // as created
    };
    for (const TCoordBox &box : boxes) {
        EXPECT_FALSE(box.IsValid());
        // The message is checked as well as the exception type.
        try {
            PixelToValue(box, QPoint(1, 1));
            ADD_FAILURE() << "PixelToValue did not raise";
        } catch (const ECustomAxisUndefined &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("coord box undefined!"));
        }
        EXPECT_THROW(ValueToPixel(box, 1, 1), ECustomAxisUndefined);
    }
    EXPECT_TRUE(ChartBox.IsValid());
    // A value far off the chart saturates instead of overflowing.
    const QPoint far = ValueToPixel(ChartBox, 1e300, -1e300);
    // Both coordinates must end up large and positive: pixel x grows with the value and pixel y
    // falls as the value rises.
    EXPECT_GT(far.x(), 1 << 29);
    EXPECT_GT(far.y(), 1 << 29);
}

TEST(ScaledView, WheelStepKeepsThePointUnderTheMouse)
{
    struct
    {
        QPoint Mouse;
        int Steps;
        float Zoom;
    } cases[] = {
        { { 100, 60 }, 1, 1.0718f },
        { { 333, 17 }, -1, 0.9330f },
        { { 7, 401 }, 5, 1.4142f },
        { { 512, 300 }, -20, 0.25f },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Steps);
        TScaledView view;
        view.SetOffset(-12, 30);
        const QPoint under = view.ScreenToImage(c.Mouse);
        // WheelZoom returns true when the zoom changed.
        EXPECT_TRUE(view.WheelZoom(c.Mouse, c.Steps));
        // Each step is a factor of 2^0.1: one step gives 1.0718, five give 2^0.5 = 1.4142, and
        // minus twenty give 2^-2 = 0.25.
        EXPECT_NEAR(view.Zoom(), c.Zoom, 1e-4);
        EXPECT_EQ(view.ScreenToImage(c.Mouse), under);
        // The picture pixel is drawn within one picture pixel of the mouse.
        EXPECT_LE((view.ImageToScreen(under) - c.Mouse).manhattanLength(), 2 * view.Zoom() + 1);
    }
    // One step is 2^0.1 in single precision, exactly.
    TScaledView view;
    view.WheelZoom({ 0, 0 }, 1);
    EXPECT_EQ(view.Zoom(), float(std::pow(2.0, 0.1)));
}

TEST(ScaledView, ZoomStaysInRange)
{
    TScaledView view;
    // Two hundred steps clamp at MaxZoom; another step changes nothing and returns false.
    EXPECT_TRUE(view.WheelZoom({ 10, 10 }, 200));
    EXPECT_EQ(view.Zoom(), MaxZoom);
    EXPECT_FALSE(view.WheelZoom({ 10, 10 }, 1));
    EXPECT_TRUE(view.WheelZoom({ 10, 10 }, -400));
    EXPECT_EQ(view.Zoom(), MinZoom);
    // A zoom of zero or NaN is refused, and the zoom stays at MinZoom.
    EXPECT_FALSE(view.SetZoom(0));
    EXPECT_FALSE(view.SetZoom(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(view.Zoom(), MinZoom);
}

TEST(ScaledView, PanStartsAtFivePixels)
{
    TScaledView view;
    view.SetZoom(2);
    view.BeginPan({ 100, 100 });
    // Four pixels on each axis is short of the five needed.
    EXPECT_FALSE(view.PanMove({ 104, 96 }));
    EXPECT_EQ(view.OffsetX(), 0);
    EXPECT_TRUE(view.PanMove({ 105, 100 }));
    // Five screen pixels at zoom 2 are 2.5 picture pixels.
    EXPECT_EQ(view.OffsetX(), 2.5);
    EXPECT_EQ(view.OffsetY(), 0);
    // The anchor moved with it.
    EXPECT_FALSE(view.PanMove({ 109, 104 }));
    EXPECT_TRUE(view.PanMove({ 105, 95 }));
    EXPECT_EQ(view.OffsetY(), -2.5);
    view.EndPan();
    // After EndPan, moves are ignored.
    EXPECT_FALSE(view.PanMove({ 200, 200 }));
}
