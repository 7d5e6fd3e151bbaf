#pragma once

// What the curve editor keeps besides its widgets: the curve (XML kind) and
// the curve points it is built from, the undo history of every point edit,
// and the calibration rules (the box fitted to a shown curve, the automatic
// calibration from the analysed grid). The window mirrors the points as
// markers and reports each user edit here; undo and redo hand a set of
// points back to the window through OnRestore.

#include "digitizer/ChartImageScan.h"
#include "digitizer/CoordBox.h"
#include "model/SplineUnit.h"

#include <QRgb>
#include <QUndoStack>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One curve point: inner coordinates and the colour of its marker.
struct TCurveNode
{
    double X = 0;
    double Y = 0;
    QRgb Color = 0;
    bool operator==(const TCurveNode &) const = default;
};
using TCurveNodes = std::vector<TCurveNode>;

// How an edit came about: a run of moves of one drag (the press that added
// the point included), a run of arrow-key nudges, or anything else. Moves of
// one kind and gesture become one undo step.
enum class TNodeEdit : uint8_t { Other, Drag, Nudge };

class TSplineEditorModel
{
public:
    TSplineEditorModel();
    ~TSplineEditorModel();

    // Normally 0; 2 while a table input is applied.
    int Mode = 0;

    TSplineApprox &Curve() { return *FCurve; }
    const TCurveNodes &Nodes() const { return FNodes; }

    // Takes the points as they are after a user's edit as one undo step (or
    // as part of the last one, see TNodeEdit). Ignored while a restore is
    // under way and when nothing changed.
    void Record(const TCurveNodes &nodes, TNodeEdit kind = TNodeEdit::Other, uint64_t gesture = 0);
    // Takes the points without an undo step (a window being set up).
    void Reset(const TCurveNodes &nodes);
    // Clears the curve and adds every point in order, on the given axes.
    void RebuildCurve(bool xLog, bool yLog);

    QUndoStack &UndoStack() { return FUndo; }
    bool Restoring() const { return FRestoring; }
    // Called by undo and redo with the points to show; the curve is rebuilt
    // afterwards with its axes as they are.
    std::function<void(const TCurveNodes &nodes)> OnRestore;

private:
    friend class TNodesCommand;
    void Restore(const TCurveNodes &nodes);

    std::unique_ptr<TSplineApprox> FCurve;
    TCurveNodes FNodes;
    QUndoStack FUndo;
    bool FRestoring = false;
};

// The inner extremes of a curve's points.
struct TCurveExtremes
{
    double MinX = 0;
    double MaxX = 0;
    double MinY = 0;
    double MaxY = 0;
};
TCurveExtremes CurveExtremes(const TSplineApprox &curve);

// The box values that fit a shown curve: x from the smallest to the largest
// inner x of its points, y the curve's inner values there. Inner throughout,
// also on a logarithmic x axis, where the box holds exponents.
void FitBoxToCurve(const TSplineApprox &curve, TCoordBox &box);

// With at least two vertical and two horizontal grid lines: calibration point
// 1 to the lower left and point 2 to the upper right corner of the outermost
// lines (rounded half to even); the values stay. False, and the box kept,
// with fewer lines.
bool AutoCalibrate(const TLines &vertical, const TLines &horizontal, TCoordBox &box);
