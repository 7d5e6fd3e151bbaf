/*
 * Keeps the edited curve points with a Qt undo stack and rebuilds the approximated curve from
 * them, next to free helpers for a curve's extremes, fitting a box and calibrating from detected
 * lines. Record swaps in the new points and pushes a command holding the points before and after.
 * Undo and redo go through Restore, which calls OnRestore while FRestoring is set, so the marker
 * updates it causes are not recorded again. Commands keep a reference to the model, so the stack
 * is cleared first on destruction.
 */
#include "digitizer/SplineEditorModel.h"

#include "digitizer/ScaledView.h"
#include "model/SplineXML.h"

#include <QUndoCommand>

#include <algorithm>
#include <utility>

// One undo step: the points before and after it.
class TNodesCommand : public QUndoCommand
{
public:
    TNodesCommand(TSplineEditorModel &model, TCurveNodes before, TCurveNodes after, TNodeEdit kind, uint64_t gesture)
        : FModel(model)
        , FBefore(std::move(before))
        , FAfter(std::move(after))
        , FKind(kind)
        , FGesture(gesture)
    { }

    // Id -1 stops Qt from merging the Other kind; every other kind shares id 1, so QUndoStack
    // offers each new command to mergeWith.
    int id() const override { return FKind == TNodeEdit::Other ? -1 : 1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const TNodesCommand *>(other);
        // Merges only the same kind within the same gesture: moves with gesture 7 fold into one
        // step that keeps the first FBefore and the last FAfter.
        if (next->FKind != FKind || next->FGesture != FGesture)
            return false;
        FAfter = next->FAfter;
        // A drag that came back to where it began leaves nothing to undo.
        setObsolete(FAfter == FBefore);
        return true;
    }

    void undo() override { FModel.Restore(FBefore); }

    void redo() override
    {
        // Pushed after the edit happened: the first redo has nothing to do.
        if (FPushed)
            FModel.Restore(FAfter);
        FPushed = true;
    }

private:
    TSplineEditorModel &FModel;
    TCurveNodes FBefore;
    TCurveNodes FAfter;
    TNodeEdit FKind;
    uint64_t FGesture;
    bool FPushed = false;
};

TSplineEditorModel::TSplineEditorModel()
    : FCurve(std::make_unique<TSplineXML>())
{ }

TSplineEditorModel::~TSplineEditorModel()
{
    // The commands refer to this model: free them first.
    FUndo.clear();
}

void TSplineEditorModel::Record(const TCurveNodes &nodes, TNodeEdit kind, uint64_t gesture)
{
    // Skipped while restoring, so OnRestore's echoes don't push commands, and skipped when nothing
    // changed.
    if (FRestoring || nodes == FNodes)
        return;
    TCurveNodes before = std::exchange(FNodes, nodes);
    FUndo.push(new TNodesCommand(*this, std::move(before), nodes, kind, gesture));
}

void TSplineEditorModel::Reset(const TCurveNodes &nodes)
{
    FNodes = nodes;
}

void TSplineEditorModel::RebuildCurve(bool xLog, bool yLog)
{
    FCurve->Clear();
    FCurve->SetXLog(xLog);
    FCurve->SetYLog(yLog);
    for (const TCurveNode &node : FNodes)
        FCurve->AddPoint(node.X, node.Y);
}

void TSplineEditorModel::Restore(const TCurveNodes &nodes)
{
    FRestoring = true;
    FNodes = nodes;
    // FRestoring is cleared even when OnRestore throws; otherwise every later Record would be
    // ignored.
    try {
        if (OnRestore)
            OnRestore(FNodes);
    } catch (...) {
        FRestoring = false;
        throw;
    }
    FRestoring = false;
    // Rebuilds with the curve's current log settings.
    RebuildCurve(FCurve->XLog(), FCurve->YLog());
}

TCurveExtremes CurveExtremes(const TSplineApprox &curve)
{
    TCurveExtremes result;
    for (int i = 0; i < curve.Count(); ++i) {
        const double x = curve.PointX(i);
        const double y = curve.PointY(i);
        // The first point seeds all four values; an empty curve returns the default result.
        if (i == 0) {
            result = { x, x, y, y };
            continue;
        }
        result.MinX = std::min(result.MinX, x);
        result.MaxX = std::max(result.MaxX, x);
        result.MinY = std::min(result.MinY, y);
        result.MaxY = std::max(result.MaxY, y);
    }
    return result;
}

void FitBoxToCurve(const TSplineApprox &curve, TCoordBox &box)
{
    const TCurveExtremes extremes = CurveExtremes(curve);
    box.V1X = extremes.MinX;
    box.V2X = extremes.MaxX;
    // The Y values come from the curve at the X extremes, not from MinY and MaxY.
    box.V1Y = curve.InnerValue(extremes.MinX);
    box.V2Y = curve.InnerValue(extremes.MaxX);
}

bool AutoCalibrate(const TLines &vertical, const TLines &horizontal, TCoordBox &box)
{
    // Needs at least two lines each way and leaves the box unchanged otherwise; only the first and
    // last lines are used.
    if (vertical.size() < 2 || horizontal.size() < 2)
        return false;
    const int x1 = RoundHalfEven(vertical.front().Position);
    const int x2 = RoundHalfEven(vertical.back().Position);
    const int y1 = RoundHalfEven(horizontal.front().Position);
    const int y2 = RoundHalfEven(horizontal.back().Position);
    box.P1X = std::min(x1, x2);
    box.P2X = std::max(x1, x2);
    // P1Y gets the larger pixel row: rows 40 and 300 give P1Y 300 and P2Y 40.
    box.P1Y = std::max(y1, y2);
    box.P2Y = std::min(y1, y2);
    return true;
}
