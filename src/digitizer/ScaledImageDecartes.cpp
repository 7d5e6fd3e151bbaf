/*
 * Keeps a list of markers over a zoomable picture and places each one through the coordinate box:
 * markers of types 5 and 6 sit on the box's two corner pixels, and axis-attached markers sit at
 * the pixel of their chart values. A marker adds itself to its owner's list when constructed and
 * removes itself when destroyed, so the list and the selected and dragged indices only refer to
 * live markers. A left press hit-tests the selectable markers and a mouse move drags the hit one.
 * Arrow keys nudge the selected marker, a space, sign or digit key opens the position dialog for
 * it, and releasing Delete frees it. Errors from an invalid box are skipped while painting and
 * hit-testing, and otherwise shown once per press or key.
 */
#include "digitizer/ScaledImageDecartes.h"

#include "app/UserMessages.h"
#include "digitizer/VisualMarkers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

// A function-local static, so one dialog is shared by every control and exists from its first use;
// it stays empty until SetPointPositionDialog installs one.
TPointPositionDialog &PositionDialog()
{
    static TPointPositionDialog dialog;
    return dialog;
}

} // namespace

TPointPositionDialog SetPointPositionDialog(TPointPositionDialog dialog)
{
    // Handing back the previous dialog lets the installer put it back later, as the spline
    // editor's destructor does.
    return std::exchange(PositionDialog(), std::move(dialog));
}

// With a null owner the point is in no list, and Draw gets an empty clip rectangle and no labels.
TVisualPoint::TVisualPoint(TScaledImageDescartesPoints *owner)
    : Owner(owner)
{
    // Registered before the flags are set, so a new point does not become
    // the selected one by its own registration.
    if (Owner)
        Owner->RegisterPoint(this);
    Flags = pfSelectable;
}

// Taking the point out here keeps the owner's list valid whoever deletes it; the owner's
// destructor loop and RemovePoint rely on this.
TVisualPoint::~TVisualPoint()
{
    if (Owner)
        Owner->UnregisterPoint(this);
}

void TVisualPoint::Draw(QPainter &canvas, QPoint at)
{
    const TMarkerStyle style { PointType, Size, PenWidth, Color, XorMode };
    QString labelX, labelY;
    // Only types 5 and 6 are labelled: with the box's first or second corner values, formatted by
    // LabelFormat. Every other type draws without text.
    if (Owner && (PointType == 5 || PointType == 6)) {
        const TCoordBox &box = Owner->CoordBox;
        labelX = FormatMarkerLabel(PointType == 5 ? box.V1X : box.V2X, LabelFormat);
        labelY = FormatMarkerLabel(PointType == 5 ? box.V1Y : box.V2Y, LabelFormat);
    }
    // The owner widget's rectangle is passed as the clip area; without an owner an empty QRect is
    // passed.
    DrawMarker(canvas, style, at, Owner ? Owner->rect() : QRect(), labelX, labelY);
}

bool TVisualPoint::HitTest(QPoint marker, QPoint mouse) const
{
    return MarkerHit(Size, marker, mouse);
}

TScaledImageDescartesPoints::TScaledImageDescartesPoints(QWidget *parent)
    : TScaledImage(parent)
{ }

TScaledImageDescartesPoints::~TScaledImageDescartesPoints()
{
    // Set first, so that UnregisterPoint, which runs once per deleted marker, skips the changed
    // flag, the callbacks and the repaint.
    FDestroying = true;
    OnPointMoved = nullptr;
    OnPointAdded = nullptr;
    OnPointDeleted = nullptr;
    // Each delete takes the last entry out through the marker's destructor, so the list shrinks
    // and the loop ends; deleting from the end shifts no index.
    while (!FPoints.isEmpty())
        delete FPoints.last();
}

// Virtual. It is set by moves and deletions, and cleared after a picture is loaded or saved.
void TScaledImageDescartesPoints::SetCalibrationChanged(bool value)
{
    FCalibrationChanged = value;
}

TChartValue TScaledImageDescartesPoints::PixelToValue(QPoint pixel) const
{
    return ::PixelToValue(CoordBox, pixel);
}

QPoint TScaledImageDescartesPoints::ValueToPixel(double x, double y) const
{
    return ::ValueToPixel(CoordBox, x, y);
}

// The type is checked before the class, so a type 5 or 6 marker follows the box pixels even when
// it is axis-attached (the editor creates its calibration markers that way). Only the value branch
// can raise ECustomAxisUndefined.
std::optional<QPoint> TScaledImageDescartesPoints::PointPixel(const TVisualPoint *point) const
{
    if (point->PointType == 5)
        return QPoint(CoordBox.P1X, CoordBox.P1Y);
    if (point->PointType == 6)
        return QPoint(CoordBox.P2X, CoordBox.P2Y);
    if (auto attached = dynamic_cast<const TVisualPoint_CustomAxisAttached *>(point))
        return ValueToPixel(attached->ValueX, attached->ValueY);
    return std::nullopt;
}

std::optional<QPoint> TScaledImageDescartesPoints::PointScreenPos(const TVisualPoint *point) const
{
    const std::optional<QPoint> pixel = PointPixel(point);
    if (!pixel)
        return std::nullopt;
    return ImageToScreen(*pixel);
}

// The order is the same as in PointPixel: box corners first, then chart values.
void TScaledImageDescartesPoints::MovePointTo(TVisualPoint *point, QPoint screen)
{
    // An immovable point returns here, so the calibration is not marked changed.
    if (!point->Movable())
        return;
    const QPoint pixel = ScreenToImage(screen);
    if (point->PointType == 5) {
        CoordBox.P1X = pixel.x();
        CoordBox.P1Y = pixel.y();
    } else if (point->PointType == 6) {
        CoordBox.P2X = pixel.x();
        CoordBox.P2Y = pixel.y();
    } else if (auto attached = dynamic_cast<TVisualPoint_CustomAxisAttached *>(point)) {
        const TChartValue value = PixelToValue(pixel);
        attached->ValueX = value.X;
        attached->ValueY = value.Y;
    } else {
        // A plain marker of another type has no position: nothing moves and nothing is marked.
        return;
    }
    SetCalibrationChanged(true);
}

void TScaledImageDescartesPoints::RegisterPoint(TVisualPoint *point)
{
    FPoints.append(point);
    if (point->Selectable())
        SelectedIndex = int(FPoints.size()) - 1;
    // This runs inside the marker's constructor, so handlers see the point before the caller sets
    // its type, values and flags; the editor ignores these calls while it builds markers.
    if (OnPointAdded)
        OnPointAdded(this);
    Repaint();
}

void TScaledImageDescartesPoints::UnregisterPoint(TVisualPoint *point)
{
    // A point that is not in the list is ignored, so unregistering twice does nothing.
    const int index = int(FPoints.indexOf(point));
    if (index < 0)
        return;
    FPoints.removeAt(index);
    // Both indices follow the list: the removed index becomes -1 and higher ones shift down.
    // Removing index 2 while SelectedIndex is 4 gives 3.
    for (int *tracked : { &DraggedIndex, &SelectedIndex }) {
        if (*tracked == index)
            *tracked = -1;
        else if (*tracked > index)
            --*tracked;
    }
    // While the control is being destroyed, nothing is notified or repainted.
    if (FDestroying)
        return;
    SetCalibrationChanged(true);
    if (OnPointDeleted)
        OnPointDeleted(this);
    Repaint();
}

// Setting DraggedIndex as well lets a press that is already under way drag the point. A point that
// is not in the list, or not selectable, changes nothing.
void TScaledImageDescartesPoints::SelectPoint(TVisualPoint *point)
{
    const int index = int(FPoints.indexOf(point));
    if (index >= 0 && point->Selectable()) {
        DraggedIndex = index;
        SelectedIndex = index;
    }
}

TVisualPoint *TScaledImageDescartesPoints::SelectedPoint() const
{
    return SelectedIndex >= 0 && SelectedIndex < FPoints.size() ? FPoints[SelectedIndex] : nullptr;
}

// The contains check limits this to this control's markers; the destructor does the unlinking.
void TScaledImageDescartesPoints::RemovePoint(TVisualPoint *point)
{
    if (FPoints.contains(point))
        delete point;
}

void TScaledImageDescartesPoints::RemovePointsOfType(uint8_t pointType)
{
    // Going backwards leaves the entries still to be visited in place; the size check keeps the
    // index inside the list if one deletion takes out more than one entry.
    for (int i = int(FPoints.size()) - 1; i >= 0; --i)
        if (i < FPoints.size() && FPoints[i]->PointType == pointType)
            delete FPoints[i];
}

// Note the argument order: Y first, then X.
void TScaledImageDescartesPoints::EditSelectedPoint(double initialY, double initialX)
{
    auto point = dynamic_cast<TVisualPoint_CustomAxisAttached *>(SelectedPoint());
    const TPointPositionDialog &dialog = PositionDialog();
    if (!CoordBox.IsValid() || !point || !dialog)
        return;
    TPointPositionRequest request;
    request.InitialX = initialX;
    request.InitialY = initialY;
    // The ranges come from the box's values sorted, so a reversed axis (V1X greater than V2X)
    // still gives Min no greater than Max.
    request.MinX = std::min(CoordBox.V1X, CoordBox.V2X);
    request.MaxX = std::max(CoordBox.V1X, CoordBox.V2X);
    request.MinY = std::min(CoordBox.V1Y, CoordBox.V2Y);
    request.MaxY = std::max(CoordBox.V1Y, CoordBox.V2Y);
    if (!dialog(request))
        return;
    // The dialog may have removed points: look the selected one up again.
    if (SelectedPoint() != point)
        return;
    // The values are written directly rather than through MovePointTo, so the calibration is not
    // marked changed. Listeners hear of the move after the repaint.
    point->ValueX = request.X;
    point->ValueY = request.Y;
    Repaint();
    if (OnPointMoved)
        OnPointMoved(this);
}

void TScaledImageDescartesPoints::LoadFromFile(const QString &fileName)
{
    TScaledImage::LoadFromFile(fileName);
    // A freshly loaded picture starts with an unchanged calibration, which lets automatic
    // calibration place the box.
    SetCalibrationChanged(false);
}

void TScaledImageDescartesPoints::SaveToFile(const QString &fileName)
{
    TScaledImage::SaveToFile(fileName);
    SetCalibrationChanged(false);
}

void TScaledImageDescartesPoints::PaintOverlay(QPainter &canvas)
{
    // Markers draw in list order, so a later one lies on top of an earlier one. as_const keeps the
    // loop from detaching the list.
    for (TVisualPoint *point : std::as_const(FPoints)) {
        try {
            if (const std::optional<QPoint> at = PointScreenPos(point))
                point->Draw(canvas, *at);
        } catch (const ECustomAxisUndefined &) {
            // Not placeable until the box is valid again.
        }
    }
    // The base overlay is painted after the markers, on top of them.
    TScaledImage::PaintOverlay(canvas);
}

void TScaledImageDescartesPoints::ReportOnce(const Exception &error)
{
    // The flag is cleared on each left press and each key that is not an auto-repeat, so one drag
    // or one held key shows at most one message, rather than one per mouse move.
    if (FDragErrorShown)
        return;
    FDragErrorShown = true;
    ShowUserMessage(error.Message());
}

bool TScaledImageDescartesPoints::MoveWithReport(TVisualPoint *point, QPoint screen)
{
    // Only ECustomAxisUndefined is caught; any other exception passes on to the caller.
    try {
        MovePointTo(point, screen);
        return true;
    } catch (const ECustomAxisUndefined &error) {
        ReportOnce(error);
        return false;
    }
}

void TScaledImageDescartesPoints::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TScaledImage::mousePressEvent(event);
        return;
    }
    // Focus lets the arrow and Delete keys reach this control after a click.
    setFocus(Qt::MouseFocusReason);
    // Cleared first, so a click on empty space leaves nothing selected.
    DraggedIndex = -1;
    SelectedIndex = -1;
    FDragErrorShown = false;
    const QPoint mouse = event->position().toPoint();
    // Every point is tested without an early exit, so the last hit in list order wins; that is the
    // one drawn on top.
    for (int i = 0; i < FPoints.size(); ++i) {
        TVisualPoint *point = FPoints[i];
        if (!point->Selectable())
            continue;
        // A point that cannot be placed (invalid box) cannot be hit either;
        // otherwise it would block the calibration points that repair the box.
        std::optional<QPoint> at;
        try {
            at = PointScreenPos(point);
        } catch (const ECustomAxisUndefined &) {
            continue;
        }
        if (at && point->HitTest(*at, mouse)) {
            DraggedIndex = i;
            SelectedIndex = i;
        }
    }
    // On a hit the base class never sees the press and the drag starts; on a miss the base class
    // handles it.
    if (DraggedIndex >= 0)
        SetLeftButtonDown(true);
    else
        TScaledImage::mousePressEvent(event);
}

void TScaledImageDescartesPoints::mouseMoveEvent(QMouseEvent *event)
{
    // The base class runs first, so its own handling of the move happens whether or not a marker
    // is dragged.
    TScaledImage::mouseMoveEvent(event);
    if (!LeftButtonDown() || DraggedIndex < 0 || DraggedIndex >= FPoints.size())
        return;
    // Listeners are told and the control repainted only when the point really moved.
    if (MoveWithReport(FPoints[DraggedIndex], event->position().toPoint())) {
        if (OnPointMoved)
            OnPointMoved(this);
        Repaint();
    }
}

void TScaledImageDescartesPoints::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing ends the drag but keeps the selection for the keys.
    if (event->button() == Qt::LeftButton)
        DraggedIndex = -1;
    TScaledImage::mouseReleaseEvent(event);
}

void TScaledImageDescartesPoints::NudgeSelected(int dx, int dy)
{
    // The caller checks that a point is selected before this runs.
    TVisualPoint *point = SelectedPoint();
    try {
        const std::optional<QPoint> pixel = PointPixel(point);
        if (!pixel)
            return;
        const QPoint at = ImageToScreen(*pixel);
        QPoint target = at + QPoint(dx, dy);
        // Zoomed in, a few screen pixels can round back to the same picture
        // pixel, and the key would do nothing: then one picture pixel.
        if (ScreenToImage(target) == *pixel)
            target = ImageToScreen(*pixel + QPoint((dx > 0) - (dx < 0), (dy > 0) - (dy < 0)));
        MovePointTo(point, target);
    } catch (const ECustomAxisUndefined &error) {
        ReportOnce(error);
        return;
    }
    // Listeners are told and the control repainted after every nudge that did not throw.
    if (OnPointMoved)
        OnPointMoved(this);
    Repaint();
}

void TScaledImageDescartesPoints::keyPressEvent(QKeyEvent *event)
{
    TVisualPoint *point = SelectedPoint();
    // With nothing selected, every key goes to the base class.
    if (!point) {
        TScaledImage::keyPressEvent(event);
        return;
    }
    // Auto-repeats keep the earlier report in force, so holding an arrow key shows one message at
    // most.
    if (!event->isAutoRepeat())
        FDragErrorShown = false;
    // Shift makes each step 10 screen pixels instead of 1.
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        NudgeSelected(-step, 0);
        return;
    case Qt::Key_Right:
        NudgeSelected(step, 0);
        return;
    case Qt::Key_Up:
        NudgeSelected(0, -step);
        return;
    case Qt::Key_Down:
        NudgeSelected(0, step);
        return;
    default:
        break;
    }
    const QString text = event->text();
    static const QString Keys = QStringLiteral(" ,-.0123456789");
    if (text.size() == 1 && Keys.contains(text[0])) {
        auto attached = dynamic_cast<TVisualPoint_CustomAxisAttached *>(point);
        if (attached && attached->Movable()) {
            const QChar key = text[0];
            // A space opens the dialog with the current X, a digit starts X at that digit, and a
            // comma, minus or period starts X at 0. Y always starts at its current value.
            const double initialX = key == u' ' ? attached->ValueX : key.isDigit() ? key.digitValue() : 0;
            EditSelectedPoint(attached->ValueY, initialX);
        }
        // Such a key is consumed even when the point cannot be edited.
        return;
    }
    TScaledImage::keyPressEvent(event);
}

void TScaledImageDescartesPoints::keyReleaseEvent(QKeyEvent *event)
{
    TVisualPoint *point = SelectedPoint();
    // Acting on the release, and never on an auto-repeat, means a held Delete key removes one
    // point and not a run of them.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat() && point) {
        if (point->Deletable())
            RemovePoint(point);
        // Delete is consumed even for a point that cannot be deleted.
        return;
    }
    TScaledImage::keyReleaseEvent(event);
}
