// The calibrated picture control driven as a user drives it: clicking and
// dragging markers, the keys, deleting, and what an invalid box does.

#include "app/UserMessages.h"
#include "digitizer/ScaledImageDecartes.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a 400 x 300 white picture and counts moves, deletions and ordinary presses; user
// messages are collected and the previous message handler is kept.
class DescartesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Control.resize(400, 300);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        Control.SetPicture(picture);
        // Chart values equal picture pixels.
        Control.CoordBox = { 0, 0, 0, 0, 100, 100, 100, 100 };
        Control.OnPointMoved = [this](TScaledImageDescartesPoints *) { ++Moved; };
        Control.OnPointDeleted = [this](TScaledImageDescartesPoints *) { ++Deleted; };
        Control.OnMouseDown
            = [this](TScaledImage *, Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) { MouseDowns.push_back(pos); };
        Control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Control));
        // The old handler is restored in TearDown, so captured messages do not leak into later
        // tests.
        FPreviousHandler = SetUserMessageHandler([this](const QString &text) { Messages.push_back(text); });
    }

    void TearDown() override
    {
        SetUserMessageHandler(FPreviousHandler);
        // The dialog hook is cleared so a test's stub does not outlive it.
        SetPointPositionDialog(nullptr);
    }

    // Creates a movable, deletable point on the control at the given chart values; type 1 unless
    // stated.
    TVisualPoint_CustomAxisAttached *AddPoint(double x, double y, uint8_t type = 1)
    {
        auto point = new TVisualPoint_CustomAxisAttached(&Control);
        point->ValueX = x;
        point->ValueY = y;
        point->PointType = type;
        point->Flags |= TVisualPoint::pfMovable | TVisualPoint::pfDeletable;
        return point;
    }

    // Press and release at the same screen point.
    void Click(QPoint at)
    {
        QTest::mousePress(&Control, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&Control, Qt::LeftButton, {}, at);
    }

    TScaledImageDescartesPoints Control;
    int Moved = 0;
    int Deleted = 0;
    // Positions the control passed on to OnMouseDown, which receives only presses that hit no
    // point.
    std::vector<QPoint> MouseDowns;
    std::vector<QString> Messages;

private:
    TUserMessageHandler FPreviousHandler;
};

} // namespace

TEST_F(DescartesTest, LastHitWinsAndAMissIsAnOrdinaryPress)
{
    AddPoint(100, 100);
    AddPoint(104, 100);
    auto locked = AddPoint(102, 100);
    // With flags zero the point sits at x 102, right where the press goes, yet it cannot be hit.
    locked->Flags = 0; // not selectable: never hit
    EXPECT_EQ(Control.SelectedIndex, -1); // a new point is not selected by its own registration

    // Both markers at x 100 and 104 contain x 102; the later one, index 1, is taken.
    QTest::mousePress(&Control, Qt::LeftButton, {}, { 102, 100 });
    EXPECT_EQ(Control.SelectedIndex, 1);
    EXPECT_EQ(Control.DraggedIndex, 1);
    EXPECT_TRUE(Control.LeftButtonDown());
    QTest::mouseRelease(&Control, Qt::LeftButton, {}, { 102, 100 });
    EXPECT_EQ(Control.DraggedIndex, -1);
    EXPECT_EQ(Control.SelectedIndex, 1);
    // A press that hits a point does not reach OnMouseDown.
    EXPECT_TRUE(MouseDowns.empty());

    // Left and top edges of a box are inside, right and bottom edges not.
    Click({ 95, 95 });
    EXPECT_EQ(Control.SelectedIndex, 0);
    Click({ 109, 100 });
    EXPECT_EQ(Control.SelectedIndex, -1);
    // The miss reaches OnMouseDown once with its own position, and the control takes focus.
    ASSERT_EQ(MouseDowns.size(), 1u);
    EXPECT_EQ(MouseDowns[0], QPoint(109, 100));
    EXPECT_TRUE(Control.hasFocus());
}

TEST_F(DescartesTest, DragPutsThePointOnPicturePixels)
{
    Control.SetZoom(2);
    auto point = AddPoint(50, 50);
    auto corner = AddPoint(0, 0, 6);
    // At zoom 2, point (50, 50) is drawn at screen (100, 100).
    QTest::mousePress(&Control, Qt::LeftButton, {}, { 100, 100 });
    QTest::mouseMove(&Control, { 121, 100 });
    // 121 / 2 = 60.5 rounds to 60.
    EXPECT_EQ(point->ValueX, 60);
    EXPECT_EQ(point->ValueY, 50);
    EXPECT_EQ(Moved, 1);
    EXPECT_TRUE(Control.CalibrationChanged());
    QTest::mouseRelease(&Control, Qt::LeftButton, {}, { 121, 100 });
    // Once released, further mouse moves leave the point alone.
    QTest::mouseMove(&Control, { 150, 150 });
    EXPECT_EQ(point->ValueX, 60);

    // A calibration point moves the box's pixel.
    QTest::mousePress(&Control, Qt::LeftButton, {}, Control.PointScreenPos(corner).value());
    QTest::mouseMove(&Control, { 230, 170 });
    QTest::mouseRelease(&Control, Qt::LeftButton, {}, { 230, 170 });
    EXPECT_EQ(QPoint(Control.CoordBox.P2X, Control.CoordBox.P2Y), QPoint(115, 85));
}

TEST_F(DescartesTest, InvalidBoxReportsOnceAndLeavesThePoint)
{
    auto point = AddPoint(50, 50);
    QTest::mousePress(&Control, Qt::LeftButton, {}, { 50, 50 });
    // The box becomes invalid between the press and the moves.
    Control.CoordBox.V2X = Control.CoordBox.V1X; // the calibration values typed equal
    QTest::mouseMove(&Control, { 70, 60 });
    QTest::mouseMove(&Control, { 80, 70 });
    QTest::mouseRelease(&Control, Qt::LeftButton, {}, { 80, 70 });
    // Two moves of the same drag give one message.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QStringLiteral("coord box undefined!"));
    EXPECT_EQ(point->ValueX, 50);
    EXPECT_EQ(Moved, 0);

    // Nudging the selected point: once per key press.
    QTest::keyClick(&Control, Qt::Key_Right);
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_EQ(point->ValueX, 50);

    // The point cannot be placed, so it is not hit: the press goes on.
    Click({ 50, 50 });
    EXPECT_EQ(Control.SelectedIndex, -1);
    EXPECT_EQ(MouseDowns.size(), 1u);
    EXPECT_EQ(Messages.size(), 2u);
}

TEST_F(DescartesTest, InvalidBoxSkipsTheMarkerButNotTheCalibration)
{
    auto point = AddPoint(50, 50);
    point->XorMode = false;
    point->Color = Qt::red;
    auto first = AddPoint(0, 0, 5);
    first->Size = 0;
    first->XorMode = false;
    first->Color = Qt::blue;
    // The red marker reaches 5 pixels left of the point.
    EXPECT_EQ(Control.grab().toImage().pixelColor(45, 50), QColor(Qt::red));

    // Calibration point 2 dragged onto point 1's pixel column.
    Control.CoordBox.P2X = Control.CoordBox.P1X;
    const QImage shown = Control.grab().toImage();
    // Point 1's marker is no longer drawn there, while the blue of the calibration point still is.
    EXPECT_EQ(shown.pixelColor(45, 50), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(0, 100), QColor(Qt::blue));
}

TEST_F(DescartesTest, CharactersOpenThePositionDialog)
{
    std::vector<TPointPositionRequest> requests;
    bool accept = false;
    SetPointPositionDialog([&](TPointPositionRequest &request) {
        requests.push_back(request);
        request.X = 12.5;
        request.Y = 3.25f;
        return accept;
    });
    // Pixel (0, 0) stands for (10, 200) and pixel (100, 100) for (-5, 20); the dialog's ranges are
    // these calibration values in order.
    Control.CoordBox = { 0, 0, 10, 200, 100, 100, -5, 20 };
    auto point = AddPoint(4, 60);
    Click(Control.PointScreenPos(point).value());

    // The typed digit becomes the starting X; Y starts from the point's current 60.
    QTest::keyClick(&Control, '7');
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].InitialX, 7);
    EXPECT_EQ(requests[0].InitialY, 60);
    EXPECT_EQ(requests[0].MinX, -5);
    EXPECT_EQ(requests[0].MaxX, 10);
    EXPECT_EQ(requests[0].MinY, 20);
    EXPECT_EQ(requests[0].MaxY, 200);
    // The stub fills in X and Y but returns false, so the point keeps its values.
    EXPECT_EQ(point->ValueX, 4); // not accepted
    EXPECT_EQ(Moved, 0);

    accept = true;
    // A space starts from the current X (4), a comma from 0.
    QTest::keyClick(&Control, ' ');
    QTest::keyClick(&Control, ',');
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].InitialX, 4);
    EXPECT_EQ(requests[2].InitialX, 0);
    EXPECT_EQ(point->ValueX, 12.5);
    EXPECT_EQ(point->ValueY, 3.25);
    // Each accepted dialog counts as one move.
    EXPECT_EQ(Moved, 2);

    // Nothing for a point that may not move, or with an invalid box.
    point->Flags &= ~TVisualPoint::pfMovable;
    QTest::keyClick(&Control, '1');
    point->Flags |= TVisualPoint::pfMovable;
    Control.CoordBox.V2X = Control.CoordBox.V1X;
    QTest::keyClick(&Control, '1');
    // Neither attempt opened the dialog.
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(DescartesTest, DeleteActsOnReleaseOnce)
{
    AddPoint(20, 20);
    AddPoint(50, 50);
    Click({ 50, 50 });
    ASSERT_EQ(Control.SelectedIndex, 1);
    // Deletion waits for the key's release.
    QTest::keyPress(&Control, Qt::Key_Delete);
    EXPECT_EQ(Control.Points().size(), 2);
    QTest::keyRelease(&Control, Qt::Key_Delete);
    EXPECT_EQ(Control.Points().size(), 1);
    // The selection is cleared with the deleted point, and calibration counts as changed.
    EXPECT_EQ(Control.SelectedIndex, -1);
    EXPECT_EQ(Deleted, 1);
    EXPECT_TRUE(Control.CalibrationChanged());
    // With nothing selected, another Delete does nothing.
    QTest::keyClick(&Control, Qt::Key_Delete);
    EXPECT_EQ(Control.Points().size(), 1);
    EXPECT_EQ(Deleted, 1);

    // A point that may not be deleted stays.
    Click({ 20, 20 });
    Control.SelectedPoint()->Flags &= ~TVisualPoint::pfDeletable;
    QTest::keyClick(&Control, Qt::Key_Delete);
    EXPECT_EQ(Control.Points().size(), 1);
}

TEST_F(DescartesTest, ArrowsNudgeByScreenPixels)
{
    auto point = AddPoint(50, 50);
    Click({ 50, 50 });
    // Right then up moves by one pixel each, to (51, 49); Shift+Down then moves ten, from 49 to
    // 59.
    QTest::keyClick(&Control, Qt::Key_Right);
    QTest::keyClick(&Control, Qt::Key_Up);
    EXPECT_EQ(QPointF(point->ValueX, point->ValueY), QPointF(51, 49));
    QTest::keyClick(&Control, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(point->ValueY, 59);
    // Each of the three keys counts as one move.
    EXPECT_EQ(Moved, 3);

    // Zoomed in, one screen pixel would round back: one picture pixel then.
    Control.SetZoom(4);
    // At zoom 4, Left from 51 goes to 50.
    QTest::keyClick(&Control, Qt::Key_Left);
    EXPECT_EQ(point->ValueX, 50);
    // Zoomed out, one screen pixel is several picture pixels: 50 is drawn at
    // 12 (12.5 to even), and 11 is the picture's 44.
    Control.SetZoom(0.25);
    QTest::keyClick(&Control, Qt::Key_Left);
    EXPECT_EQ(point->ValueX, 44);

    // A calibration point moves the box.
    Control.SetZoom(1);
    // Type 5 is calibration point 1: Right moves P1X from 0 to 1.
    auto corner = AddPoint(0, 0, 5);
    Control.SelectPoint(corner);
    QTest::keyClick(&Control, Qt::Key_Right);
    EXPECT_EQ(Control.CoordBox.P1X, 1);
}

TEST_F(DescartesTest, RemovingKeepsTheIndexesOnTheirPoints)
{
    int added = 0;
    Control.OnPointAdded = [&](TScaledImageDescartesPoints *) { ++added; };
    TVisualPoint *points[4];
    // Four points at x 0, 10, 20 and 30; only the last is of type 2.
    for (int i = 0; i < 4; ++i)
        points[i] = AddPoint(10 * i, 10, i == 3 ? 2 : 1);
    EXPECT_EQ(added, 4);
    Control.SelectPoint(points[3]);
    Control.DraggedIndex = 1;
    // Removing index 1 clears the drag on it and shifts the selection from index 3 to 2, so it
    // stays on the same point.
    Control.RemovePoint(points[1]);
    EXPECT_EQ(Control.DraggedIndex, -1);
    EXPECT_EQ(Control.SelectedIndex, 2);
    EXPECT_EQ(Control.SelectedPoint(), points[3]);
    // Removing index 0 shifts the selection down again, to 1.
    Control.RemovePoint(points[0]);
    EXPECT_EQ(Control.SelectedIndex, 1);
    EXPECT_EQ(Deleted, 2);

    AddPoint(1, 1);
    // Every type 1 point goes, including the new one; the type 2 point remains at index 0 and
    // stays selected.
    Control.RemovePointsOfType(1);
    ASSERT_EQ(Control.Points().size(), 1);
    EXPECT_EQ(Control.Points()[0], points[3]);
    EXPECT_EQ(Control.SelectedIndex, 0);
}
