#pragma once

// The calibrated picture control of the curve digitizer: a coordinate box
// laid over the zoomable picture, and markers (TVisualPoint) placed, dragged,
// nudged with the arrow keys, typed in and deleted by the user.
//
// Positions of axis-attached markers are chart values; calibration points
// (types 5 and 6) keep the box's pixels. The mappings live in CoordBox, the
// marker drawing and hit boxes in VisualMarkers.

#include "digitizer/CoordBox.h"
#include "digitizer/ScaledImage.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TScaledImageDescartesPoints;

// One marker, owned by its control: created with the control as owner (which
// registers it), freed by the control or by RemovePoint.
class TVisualPoint
{
public:
    enum : uint8_t {
        pfMovable = 1,
        pfSelectable = 2,
        pfDeletable = 4,
    };

    explicit TVisualPoint(TScaledImageDescartesPoints *owner);
    virtual ~TVisualPoint();
    TVisualPoint(const TVisualPoint &) = delete;
    TVisualPoint &operator=(const TVisualPoint &) = delete;

    TScaledImageDescartesPoints *const Owner;
    uint8_t PointType = 0;
    int Size = 5;
    int PenWidth = 3;
    QColor Color = Qt::white;
    bool XorMode = true;
    QString LabelFormat; // number format of the calibration labels; empty: general
    uint8_t Flags = 0; // pfSelectable once constructed

    virtual void Draw(QPainter &canvas, QPoint at);
    // The mouse lies inside the box of +-Size around the marker (left and top
    // edges in, right and bottom edges out).
    virtual bool HitTest(QPoint marker, QPoint mouse) const;

    bool Movable() const { return Flags & pfMovable; }
    bool Selectable() const { return Flags & pfSelectable; }
    bool Deletable() const { return Flags & pfDeletable; }
};

// A marker whose position is a chart value.
class TVisualPoint_CustomAxisAttached : public TVisualPoint
{
public:
    using TVisualPoint::TVisualPoint;
    double ValueX = 0;
    double ValueY = 0;
};

// What the point position dialog is asked and answers: the initial values,
// the ranges of the box, and the accepted values. Doubles throughout: a value
// passed through single precision would come back changed (0.1 as
// 0.100000001490116) from a dialog the user only confirmed.
struct TPointPositionRequest
{
    double InitialX = 0;
    double InitialY = 0;
    double MinX = 0;
    double MaxX = 0;
    double MinY = 0;
    double MaxY = 0;
    double X = 0;
    double Y = 0;
};
// Shows the dialog; true when the user accepted X and Y.
using TPointPositionDialog = std::function<bool(TPointPositionRequest &request)>;
// The dialog EditSelectedPoint opens (the editor's window installs it; with
// none, typing on a point does nothing). Returns the previous one.
TPointPositionDialog SetPointPositionDialog(TPointPositionDialog dialog);

class TScaledImageDescartesPoints : public TScaledImage
{
    Q_OBJECT

public:
    using TPointNotify = std::function<void(TScaledImageDescartesPoints *sender)>;

    explicit TScaledImageDescartesPoints(QWidget *parent = nullptr);
    ~TScaledImageDescartesPoints() override;

    TCoordBox CoordBox;
    int DraggedIndex = -1;
    int SelectedIndex = -1;
    TPointNotify OnPointMoved;
    TPointNotify OnPointAdded;
    TPointNotify OnPointDeleted;

    const QList<TVisualPoint *> &Points() const { return FPoints; }
    bool CalibrationChanged() const { return FCalibrationChanged; }
    virtual void SetCalibrationChanged(bool value);

    // Mappings through CoordBox; both raise ECustomAxisUndefined for an invalid box.
    TChartValue PixelToValue(QPoint pixel) const;
    QPoint ValueToPixel(double x, double y) const;
    // Calibration points: their box pixel; axis-attached points: their
    // values' pixel; on screen. Raises ECustomAxisUndefined for an
    // axis-attached point while the box is invalid; none for a point that has
    // no position (a plain TVisualPoint of another type).
    std::optional<QPoint> PointScreenPos(const TVisualPoint *point) const;
    // Moves a movable point to the screen position (an axis-attached one to
    // the values of the picture pixel there) and marks the calibration changed.
    void MovePointTo(TVisualPoint *point, QPoint screen);

    void SelectPoint(TVisualPoint *point);
    TVisualPoint *SelectedPoint() const;
    // Frees the point (its destructor takes it out of the list).
    void RemovePoint(TVisualPoint *point);
    // Frees every point of the type, from the last to the first.
    void RemovePointsOfType(uint8_t pointType);
    // With a valid box: the point position dialog for the selected point.
    void EditSelectedPoint(double initialY, double initialX);

    void LoadFromFile(const QString &fileName) override;
    void SaveToFile(const QString &fileName) override;

protected:
    void PaintOverlay(QPainter &canvas) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    friend class TVisualPoint;
    void RegisterPoint(TVisualPoint *point);
    void UnregisterPoint(TVisualPoint *point);
    // Moves an axis-attached or calibration point; an invalid box is reported
    // to the user and leaves the point. False when nothing moved.
    bool MoveWithReport(TVisualPoint *point, QPoint screen);
    void ReportOnce(const Exception &error);
    std::optional<QPoint> PointPixel(const TVisualPoint *point) const;
    void NudgeSelected(int dx, int dy);

    QList<TVisualPoint *> FPoints;
    bool FCalibrationChanged = false;
    bool FDestroying = false;
    bool FDragErrorShown = false;
};
