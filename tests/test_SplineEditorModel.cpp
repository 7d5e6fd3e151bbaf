// The curve editor's model: undo and redo of point edits (runs of one drag or
// of nudges as one step), the rebuilt curve, the box fitted to a shown curve
// and the automatic calibration.

#include "digitizer/SplineEditorModel.h"
#include "model/SplineXML.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TCurveNodes Nodes(std::initializer_list<std::pair<double, double>> points)
{
    TCurveNodes nodes;
    for (const auto &[x, y] : points)
        nodes.push_back({ x, y, 0xFFFF0000 });
    return nodes;
}

// A model whose restores are recorded, as the window's markers would be.
struct TWatchedModel
{
    TSplineEditorModel Model;
    TCurveNodes Shown;
    TWatchedModel()
    {
        Model.OnRestore = [this](const TCurveNodes &nodes) {
            Shown = nodes;
            // The markers the window re-creates report themselves: no new step.
            Model.Record(Nodes({ { 99, 99 } }));
        };
    }
};

} // namespace

TEST(SplineEditorModel, RandomEditsUndoneInFullAndRedone)
{
    std::mt19937 random(30);
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    std::uniform_int_distribution<int> pick(0, 3);
    TWatchedModel watched;
    TSplineEditorModel &model = watched.Model;
    const TCurveNodes start = Nodes({ { 0, 1 }, { 1, 2 }, { 2, 5 } });
    model.Reset(start);
    TCurveNodes current = start;
    uint64_t gesture = 0;
    for (int edit = 0; edit < 200; ++edit) {
        const int what = pick(random);
        if (what == 0 || current.empty()) { // add
            current.push_back({ value(random), value(random), uint32_t(random()) });
        } else if (what == 1) { // delete
            current.erase(current.begin() + random() % current.size());
        } else { // a drag or a nudge run of several moves
            const size_t index = random() % current.size();
            const TNodeEdit kind = what == 2 ? TNodeEdit::Drag : TNodeEdit::Nudge;
            ++gesture;
            for (int move = 0; move < 4; ++move) {
                current[index].X += value(random) / 100;
                current[index].Y -= value(random) / 100;
                model.Record(current, kind, gesture);
            }
            continue;
        }
        model.Record(current, TNodeEdit::Other, ++gesture);
    }
    const TCurveNodes end = current;
    while (model.UndoStack().canUndo())
        model.UndoStack().undo();
    EXPECT_EQ(model.Nodes(), start);
    EXPECT_EQ(watched.Shown, start);
    while (model.UndoStack().canRedo())
        model.UndoStack().redo();
    EXPECT_EQ(model.Nodes(), end);
    EXPECT_EQ(watched.Shown, end);
}

TEST(SplineEditorModel, OneStepPerGesture)
{
    TWatchedModel watched;
    TSplineEditorModel &model = watched.Model;
    // A press that adds a point and drags it, a second drag of it, a run of
    // nudges, a delete.
    model.Record(Nodes({ { 1, 1 } }), TNodeEdit::Drag, 1);
    model.Record(Nodes({ { 1.5, 1 } }), TNodeEdit::Drag, 1);
    model.Record(Nodes({ { 2, 1 } }), TNodeEdit::Drag, 1);
    model.Record(Nodes({ { 3, 1 } }), TNodeEdit::Drag, 2);
    model.Record(Nodes({ { 3, 2 } }), TNodeEdit::Nudge, 3);
    model.Record(Nodes({ { 3, 3 } }), TNodeEdit::Nudge, 3);
    model.Record(Nodes({}), TNodeEdit::Other, 3);
    model.Record(Nodes({}), TNodeEdit::Other, 4); // nothing changed: no step
    EXPECT_EQ(model.UndoStack().count(), 4);
    model.UndoStack().undo();
    EXPECT_EQ(model.Nodes(), Nodes({ { 3, 3 } }));
    model.UndoStack().undo();
    EXPECT_EQ(model.Nodes(), Nodes({ { 3, 1 } }));
    model.UndoStack().undo();
    EXPECT_EQ(model.Nodes(), Nodes({ { 2, 1 } }));
    model.UndoStack().undo();
    EXPECT_TRUE(model.Nodes().empty());
    // A drag that ends where it began leaves no step.
    model.UndoStack().clear();
    model.Reset(Nodes({ { 5, 5 } }));
    model.Record(Nodes({ { 6, 5 } }), TNodeEdit::Drag, 9);
    model.Record(Nodes({ { 5, 5 } }), TNodeEdit::Drag, 9);
    EXPECT_FALSE(model.UndoStack().canUndo());
}

TEST(SplineEditorModel, UndoRebuildsTheCurveOnItsAxes)
{
    TSplineEditorModel model;
    model.OnRestore = [](const TCurveNodes &) {};
    model.Record(Nodes({ { 0, 0 }, { 1, 1 } }));
    model.RebuildCurve(true, false);
    model.Record(Nodes({ { 0, 0 }, { 1, 1 }, { 2, 4 } }));
    model.RebuildCurve(true, false);
    model.UndoStack().undo();
    EXPECT_EQ(model.Curve().Count(), 2);
    EXPECT_TRUE(model.Curve().XLog());
    EXPECT_FALSE(model.Curve().YLog());
}

TEST(SplineEditorModel, BoxFitsTheInnerExtremes)
{
    for (const bool xLog : { false, true }) {
        TSplineXML curve;
        curve.SetXLog(xLog);
        curve.AddPoint(-1, 3);
        curve.AddPoint(2, 9);
        curve.AddPoint(0.5, 4);
        TCoordBox box;
        FitBoxToCurve(curve, box);
        // Inner (exponent) values also on a logarithmic x axis: XMin would be 0.1.
        EXPECT_EQ(box.V1X, -1) << xLog;
        EXPECT_EQ(box.V2X, 2) << xLog;
        EXPECT_DOUBLE_EQ(box.V1Y, 3) << xLog;
        EXPECT_DOUBLE_EQ(box.V2Y, 9) << xLog;
    }
}

TEST(SplineEditorModel, AutoCalibrationToTheOutermostLines)
{
    TCoordBox box { 1, 2, 0.5, 0.25, 3, 4, 7, 8 };
    // Lower left and upper right whatever order the lines come in; halves to even.
    EXPECT_TRUE(AutoCalibrate({ { 40.5 }, { 100 }, { 300.5 } }, { { 20.5 }, { 50 }, { 251.5 } }, box));
    EXPECT_EQ(box.P1X, 40);
    EXPECT_EQ(box.P2X, 300);
    EXPECT_EQ(box.P1Y, 252);
    EXPECT_EQ(box.P2Y, 20);
    EXPECT_EQ(box.V1X, 0.5);
    EXPECT_EQ(box.V2Y, 8);
    const TCoordBox before = box;
    EXPECT_FALSE(AutoCalibrate({ { 10 } }, { { 1 }, { 2 } }, box));
    EXPECT_FALSE(AutoCalibrate({ { 10 }, { 20 } }, {}, box));
    EXPECT_EQ(box.P1X, before.P1X);
    EXPECT_EQ(box.P2Y, before.P2Y);
}
