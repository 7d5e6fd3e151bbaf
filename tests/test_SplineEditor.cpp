// The curve editor driven as a user drives it: the calibration at start, what
// "Кликом мыши" lets the mouse do, clicking and dragging curve points with
// undo and redo, the calibration edits, curve files saved and dropped, the
// table input, and digitizing gnuplot charts of known curves end to end.

#include "app/ResMgr.h"
#include "app/UserMessages.h"
#include "digitizer/EditorValues.h"
#include "digitizer/ScaledChartDigitizer.h"
#include "digitizer/SplineEditor.h"
#include "digitizer/SplinePointPositionSelector.h"
#include "digitizer/TableXYInput.h"
#include "model/SplineFab.h"
#include "model/SplineFormats.h"
#include "model/SplineXML.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Folder of pictures and curve files under the test-data root; it ends with a slash, so file names
// are appended directly.
const QString Data = QStringLiteral(QUARVEL_TEST_DATA "/splineeditor/");

// Keeps the digitizer's points of type 1, in the digitizer's own order, cast to the axis-attached
// kind; the tests treat these as the curve's markers, so the calibration points are left out.
QList<TVisualPoint_CustomAxisAttached *> CurveMarkers(TSplineEditorForm &form)
{
    QList<TVisualPoint_CustomAxisAttached *> markers;
    for (TVisualPoint *point : form.Digitizer->Points())
        if (point->PointType == 1)
            markers.append(static_cast<TVisualPoint_CustomAxisAttached *>(point));
    return markers;
}

// Curve files keep 15 significant digits.
void ExpectSamePoints(
    const std::vector<std::pair<double, double>> &actual, const std::vector<std::pair<double, double>> &expected)
{
    // ASSERT stops here on a size mismatch, so the loop below never indexes past either vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        // The tolerance is relative: an expected 0.5 allows 5e-15, and an expected 0 allows no
        // difference at all; the streamed index names the failing point.
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-14 * std::fabs(expected[i].first)) << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-14 * std::fabs(expected[i].second)) << i;
    }
}

// Copies the curve's nodes in index order as (x, y) pairs, so whole curves can be compared with ==
// or ExpectSamePoints.
std::vector<std::pair<double, double>> CurvePoints(const TSplineApprox &curve)
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < curve.Count(); ++i)
        points.emplace_back(curve.PointX(i), curve.PointY(i));
    return points;
}

// Plays a file drop on the widget's centre: the drag-enter must be accepted, or a real drop would
// never follow; sendEvent delivers both events synchronously, so the drop's effects are visible
// once this returns.
void Drop(QWidget &target, const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

// Replaces the field's text as a user would: Ctrl+A selects everything, then typed text overwrites
// it or Delete clears it, so the field reacts to each keystroke as it does to typing.
void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

class SplineEditorTest : public ::testing::Test
{
protected:
    // The user-message handler collects every message into Messages, so tests can demand none or
    // count them; the form must be exposed before QTest sends it mouse events.
    void SetUp() override
    {
        RegisterCurveFormats();
        Manager = std::make_unique<TResourceManager>();
        Previous = SetUserMessageHandler([this](const QString &text) { Messages << text; });
        Form = std::make_unique<TSplineEditorForm>();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    // The form goes first, then the test waits up to 10 s for the manager's controller count to
    // reach zero and flushes pending events before destroying the manager; the previous handler
    // comes back last, so messages raised during teardown still land in Messages.
    void TearDown() override
    {
        Form.reset();
        QTest::qWaitFor([this] { return Manager->ControllerCount() == 0; }, 10000);
        QCoreApplication::processEvents();
        Manager.reset();
        SetUserMessageHandler(Previous);
    }

    // Maps a value pair to widget coordinates through the current calibration: ValueToPixel gives
    // the image pixel, ImageToScreen the widget position, so the result moves whenever the
    // calibration changes.
    QPoint Screen(double x, double y) const
    {
        return Form->Digitizer->ImageToScreen(Form->Digitizer->ValueToPixel(x, y));
    }
    // The tests click the third action before placing curve points; at start the first action is
    // checked.
    void EditNodes() { QTest::mouseClick(Form->Actions[2], Qt::LeftButton); }
    void Key(QKeyCombination key) { QTest::keyClick(Form->Digitizer, key.key(), key.keyboardModifiers()); }
    // Loads a picture as `load` does and waits until the editor has taken its analysis.
    void LoadAndWaitForAnalysis(const std::function<void()> &load)
    {
        bool done = false;
        auto calibrate = Form->Digitizer->OnAnalysisDone;
        Form->Digitizer->OnAnalysisDone = [&](TScaledChartDigitizer *digitizer) {
            calibrate(digitizer);
            done = true;
        };
        load();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
        // The wrapper refers to done and calibrate by reference, so the previous handler is put
        // back before those locals go out of scope.
        Form->Digitizer->OnAnalysisDone = calibrate;
    }

    std::unique_ptr<TResourceManager> Manager;
    std::unique_ptr<TSplineEditorForm> Form;
    QStringList Messages;
    TUserMessageHandler Previous;
    TempDir Temp;
};

} // namespace

TEST(SplineEditor, NewEditorCalibration)
{
    // A form that is never shown: the default calibration follows from its widget size alone.
    TSplineEditorForm form;
    const TScaledChartDigitizer &digitizer = *form.Digitizer;
    const int w = digitizer.width();
    const int h = digitizer.height();
    const TCoordBox &box = digitizer.CoordBox;
    EXPECT_GT(w, 400);
    // Integer division: for a width of 500, P1X is 50 and P2X is 450; P1 sits low and left, P2
    // high and right.
    EXPECT_EQ(QPoint(box.P1X, box.P1Y), QPoint(w / 10, h * 9 / 10));
    EXPECT_EQ(QPoint(box.P2X, box.P2Y), QPoint(w * 9 / 10, h / 10));
    EXPECT_EQ(box.V1X, 0);
    EXPECT_EQ(box.V1Y, 0);
    EXPECT_EQ(box.V2X, 1);
    EXPECT_EQ(box.V2Y, 1);
    EXPECT_EQ(form.CurveColor(), QColor(Qt::red));
    EXPECT_TRUE(form.Actions[0]->isChecked());
    EXPECT_FALSE(form.Digitizer->CalibrationChanged());
}

TEST_F(SplineEditorTest, PositionModesTakeOnlyTheirCalibrationPoint)
{
    TScaledChartDigitizer *digitizer = Form->Digitizer;
    // Screen positions of both calibration points, taken before any drag moves them.
    const TCoordBox start = digitizer->CoordBox;
    const QPoint p1 = digitizer->ImageToScreen({ start.P1X, start.P1Y });
    const QPoint p2 = digitizer->ImageToScreen({ start.P2X, start.P2Y });
    // "Задать позицию 1": a click on the paper adds nothing; point 2 stays put.
    QTest::mouseClick(digitizer, Qt::LeftButton, {}, digitizer->rect().center());
    QTest::mousePress(digitizer, Qt::LeftButton, {}, p2);
    QTest::mouseMove(digitizer, p2 + QPoint(-30, 20));
    QTest::mouseRelease(digitizer, Qt::LeftButton, {}, p2 + QPoint(-30, 20));
    EXPECT_TRUE(CurveMarkers(*Form).isEmpty());
    EXPECT_EQ(QPoint(digitizer->CoordBox.P2X, digitizer->CoordBox.P2Y), QPoint(start.P2X, start.P2Y));
    QTest::mousePress(digitizer, Qt::LeftButton, {}, p1);
    QTest::mouseMove(digitizer, p1 + QPoint(15, -10));
    QTest::mouseRelease(digitizer, Qt::LeftButton, {}, p1 + QPoint(15, -10));
    EXPECT_EQ(digitizer->ImageToScreen({ digitizer->CoordBox.P1X, digitizer->CoordBox.P1Y }), p1 + QPoint(15, -10));
    // "Задать позицию 2": now point 2 moves and point 1 does not.
    QTest::mouseClick(Form->Actions[1], Qt::LeftButton);
    QTest::mousePress(digitizer, Qt::LeftButton, {}, p2);
    QTest::mouseMove(digitizer, p2 + QPoint(-30, 20));
    QTest::mouseRelease(digitizer, Qt::LeftButton, {}, p2 + QPoint(-30, 20));
    EXPECT_EQ(digitizer->ImageToScreen({ digitizer->CoordBox.P2X, digitizer->CoordBox.P2Y }), p2 + QPoint(-30, 20));
    EXPECT_TRUE(CurveMarkers(*Form).isEmpty());
}

TEST_F(SplineEditorTest, ClickDragUndoRedo)
{
    TScaledChartDigitizer *digitizer = Form->Digitizer;
    EditNodes();
    // One press adds the point and drags it: one step.
    const QPoint a = Screen(0.2, 0.3);
    QTest::mousePress(digitizer, Qt::LeftButton, {}, a);
    QTest::mouseMove(digitizer, Screen(0.25, 0.3));
    QTest::mouseMove(digitizer, Screen(0.3, 0.4));
    QTest::mouseRelease(digitizer, Qt::LeftButton, {}, Screen(0.3, 0.4));
    // A plain click adds the second point at (0.6, 0.7).
    QTest::mouseClick(digitizer, Qt::LeftButton, {}, Screen(0.6, 0.7));
    // A run of nudges of the second point: one step.
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Right);
    ASSERT_EQ(CurveMarkers(*Form).size(), 2);
    const auto end = CurvePoints(Form->Model().Curve());
    ASSERT_EQ(end.size(), 2u);
    EXPECT_NEAR(end[0].first, 0.3, 0.01);
    EXPECT_NEAR(end[0].second, 0.4, 0.01);
    // The three Right presses moved the second point past its clicked x.
    EXPECT_GT(end[1].first, 0.6);
    EXPECT_EQ(Form->Model().Curve().Count(), 2);

    // Undo steps come off in reverse: the nudge run, then the second point, then the
    // press-and-drag, so three undos empty the curve.
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_NEAR(CurveMarkers(*Form)[1]->ValueX, 0.6, 0.01);
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(CurveMarkers(*Form).size(), 1);
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_TRUE(CurveMarkers(*Form).isEmpty());
    EXPECT_EQ(Form->Model().Curve().Count(), 0);
    EXPECT_FALSE(Form->UndoMnu->isEnabled());
    // Three redos replay the three steps, back to the exact end state.
    for (int i = 0; i < 3; ++i)
        Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(CurvePoints(Form->Model().Curve()), end);
    // Deleting the selected point is a step too.
    QTest::mouseClick(digitizer, Qt::LeftButton, {}, Screen(end[0].first, end[0].second));
    QTest::keyClick(digitizer, Qt::Key_Delete);
    EXPECT_EQ(Form->Model().Curve().Count(), 1);
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(CurvePoints(Form->Model().Curve()), end);
}

TEST_F(SplineEditorTest, TypingOnAPointOpensThePositionDialog)
{
    EditNodes();
    QTest::mouseClick(Form->Digitizer, Qt::LeftButton, {}, Screen(0.5, 0.5));
    const TCurveNodes before = Form->Model().Nodes();
    // The dialog opens modally inside the key press below, so the queued timer fires within the
    // dialog's own event loop; an ASSERT here returns only from the lambda.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TScaledImagePointPositionSelector *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The key typed on the point is the x to start from.
        EXPECT_EQ(dialog->ValueEditX->text(), QStringLiteral("7"));
        // The x field gets no Ctrl+A, yet the result is 0.1, so the typed text replaces the "7";
        // the comma is taken as the decimal separator, as with "1,5" in the calibration test.
        QTest::keyClicks(dialog->ValueEditX, QStringLiteral("0,1"));
        dialog->ValueEditY->setFocus();
        QTest::keyClick(dialog->ValueEditY, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->ValueEditY, QStringLiteral("0.3"));
        QTest::keyClick(dialog->ValueEditY, Qt::Key_Return);
    });
    Key(Qt::Key_7);
    ASSERT_EQ(CurveMarkers(*Form).size(), 1);
    // Exact equality: the stored value is the double read from the text, not a value rounded
    // through the pixel grid.
    EXPECT_EQ(CurveMarkers(*Form)[0]->ValueX, 0.1);
    EXPECT_EQ(CurveMarkers(*Form)[0]->ValueY, 0.3);
    EXPECT_EQ(Form->Model().Curve().PointX(0), 0.1);
    // Shown in the table as it is, not as its single-precision neighbour.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto *table = qobject_cast<TTableInputForm *>(QApplication::activeModalWidget());
        ASSERT_NE(table, nullptr);
        shown = table->Grid->item(0, 0)->text();
        table->reject();
    });
    QTest::mouseClick(Form->TblInputBtn, Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("0.1"));
    // After the modal dialogs the form has to be active again, or the Ctrl+Z would not reach the
    // digitizer.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Key(Qt::CTRL | Qt::Key_Z);
    // A single undo takes the typed position back to the nodes after the click.
    EXPECT_EQ(Form->Model().Nodes(), before);
}

TEST_F(SplineEditorTest, CalibrationEditsFollowTheValueRule)
{
    TCoordBox &box = Form->Digitizer->CoordBox;
    // A lone minus sign is no number: V1Y keeps its starting 0.
    TypeInto(Form->Pos1Value, QStringLiteral("-"));
    EXPECT_EQ(box.V1Y, 0);
    TypeInto(Form->Pos2Value, QStringLiteral("1,5"));
    EXPECT_EQ(box.V2Y, 1.5);
    TypeInto(Form->Pos2Arg, QStringLiteral("2.5"));
    EXPECT_EQ(box.V2X, 2.5);
    // The cleared argument field leaves V1X at 0.
    TypeInto(Form->Pos1Arg, QString());
    EXPECT_EQ(box.V1X, 0);
    // A bad text is told in the status bar; the values read before it stay.
    TypeInto(Form->Pos2Arg, QStringLiteral("x"));
    EXPECT_FALSE(Form->StatusBar1->currentMessage().isEmpty());
    EXPECT_EQ(box.V2X, 2.5);
    // The bad text went to the status bar only, not through the user-message handler.
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SplineEditorTest, SavedCurveDroppedBack)
{
    EditNodes();
    for (const auto &[x, y] : { std::pair { 0.2, 0.1 }, { 0.5, 0.6 }, { 0.8, 0.7 } })
        QTest::mouseClick(Form->Digitizer, Qt::LeftButton, {}, Screen(x, y));
    QTest::mouseClick(Form->LogScaleY, Qt::LeftButton);
    // Captured after the log toggle, so the expected points are the curve as built with a
    // logarithmic y axis.
    const auto saved = CurvePoints(Form->Model().Curve());
    // Uppercase extension and a folder name far beyond 260 characters.
    const QString folder = Temp.file(QString(120, u'd') + u'/' + QString(120, u'e') + u'/' + QString(60, u'f'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Curve.SPL");
    // Stands in for the file dialog, checks which question is asked and answers with the prepared
    // path.
    Form->ChooseFile = [&](TSplineEditorForm::TFileQuestion question, const QString &) {
        EXPECT_EQ(question, TSplineEditorForm::TFileQuestion::SaveSpline);
        return file;
    };
    Form->SaveSplineMnu->trigger();
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("<spline"));

    TSplineEditorForm other;
    other.show();
    // The curve file comes first in the drop, with a picture after it.
    Drop(other, { QUrl::fromLocalFile(file), QUrl::fromLocalFile(Data + QStringLiteral("exp.jpg")) });
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Curve.SPL"));
    // Compared with the 1e-14 relative tolerance, since the file keeps only 15 significant digits.
    ExpectSamePoints(CurvePoints(other.Model().Curve()), saved);
    EXPECT_TRUE(other.LogScaleY->isChecked());
    EXPECT_FALSE(other.LogScaleX->isChecked());
    ASSERT_EQ(CurveMarkers(other).size(), 3);
    EXPECT_EQ(other.Pos1Arg->text(), FloatToText(other.Model().Curve().PointX(0)));
    // The dropped curve set the calibration values to its first and last x.
    EXPECT_EQ(other.Digitizer->CoordBox.V1X, other.Model().Curve().PointX(0));
    EXPECT_EQ(other.Digitizer->CoordBox.V2X, other.Model().Curve().PointX(2));
    // The picture dropped along with the curve was not loaded.
    EXPECT_TRUE(other.Digitizer->Picture().isNull());
    EXPECT_EQ(other.SaveFileName(), file);

    // A picture sets the save name; a file that is no picture is told.
    Drop(other, { QUrl::fromLocalFile(Data + QStringLiteral("exp.jpg")) });
    EXPECT_FALSE(other.Digitizer->Picture().isNull());
    // The save name becomes the picture's path with .spl in place of .jpg.
    EXPECT_EQ(other.SaveFileName(), Data + QStringLiteral("exp.spl"));
    Drop(other, { QUrl::fromLocalFile(Data + QStringLiteral("plotarea.txt")) });
    // A text file is no picture: exactly one message.
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(SplineEditorTest, TableInput)
{
    EditNodes();
    for (const auto &[x, y] : { std::pair { 0.2, 0.1 }, { 0.5, 0.6 } })
        QTest::mouseClick(Form->Digitizer, Qt::LeftButton, {}, Screen(x, y));
    const auto before = CurvePoints(Form->Model().Curve());
    const TCoordBox box = Form->Digitizer->CoordBox;
    // A bad cell: told, nothing changes, the table stays open until cancelled.
    QTimer::singleShot(0, [this] {
        auto *table = qobject_cast<TTableInputForm *>(QApplication::activeModalWidget());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RowCount(), 2);
        EXPECT_EQ(table->Grid->item(0, 0)->text().toDouble(), Form->Model().Curve().PointX(0));
        // "0.6.1" cannot be read as a number, so Ok must refuse, leaving the table open with one
        // message.
        table->Grid->item(1, 1)->setText(QStringLiteral("0.6.1"));
        QTest::mouseClick(table->Ok, Qt::LeftButton);
        EXPECT_TRUE(table->isVisible());
        QTest::mouseClick(table->Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(Form->TblInputBtn, Qt::LeftButton);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(CurvePoints(Form->Model().Curve()), before);
    ASSERT_EQ(CurveMarkers(*Form).size(), 2);
    EXPECT_EQ(CurveMarkers(*Form)[1]->ValueX, before[1].first);

    // Good rows replace the curve and its markers; the calibration stays.
    QTimer::singleShot(0, [] {
        auto *table = qobject_cast<TTableInputForm *>(QApplication::activeModalWidget());
        ASSERT_NE(table, nullptr);
        // Rows end with newlines and cells are split by tabs; "0,1" uses a comma as the decimal
        // separator and still reads as 0.1.
        QApplication::clipboard()->setText(QStringLiteral("0,1\t0.1\n0.4\t0.3\n0.9\t0.2\n"));
        table->Grid->setFocus();
        table->Grid->setCurrentCell(0, 0);
        // Shift+Insert pastes at the current cell (0, 0), filling three rows.
        QTest::keyClick(table->Grid, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::mouseClick(table->Ok, Qt::LeftButton);
    });
    QTest::mouseClick(Form->TblInputBtn, Qt::LeftButton);
    const std::vector<std::pair<double, double>> expected { { 0.1, 0.1 }, { 0.4, 0.3 }, { 0.9, 0.2 } };
    EXPECT_EQ(CurvePoints(Form->Model().Curve()), expected);
    ASSERT_EQ(CurveMarkers(*Form).size(), 3);
    EXPECT_EQ(CurveMarkers(*Form)[0]->ValueX, 0.1);
    // The calibration box keeps its values and pixels; only the curve and markers are replaced.
    EXPECT_EQ(Form->Digitizer->CoordBox.V2X, box.V2X);
    EXPECT_EQ(Form->Digitizer->CoordBox.P1X, box.P1X);
    EXPECT_EQ(Form->Model().Mode, 0);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // One undo brings back the two clicked points, so the table entry was a single step.
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(CurvePoints(Form->Model().Curve()), before);
}

TEST_F(SplineEditorTest, PastedPictureIsAnalysed)
{
    QImage chart(QStringLiteral(QUARVEL_TEST_DATA "/splineeditor/exp.jpg"));
    ASSERT_FALSE(chart.isNull());
    QApplication::clipboard()->setImage(chart);
    Form->Digitizer->setFocus();
    // Ctrl+V on the focused digitizer pastes the picture and starts the analysis that calibrates
    // from it.
    LoadAndWaitForAnalysis([this] { Key(Qt::CTRL | Qt::Key_V); });
    EXPECT_EQ(Form->Digitizer->Picture().size(), chart.size());
    // The analysis moved P1 away from the default tenth of the width.
    EXPECT_NE(Form->Digitizer->CoordBox.P1X, Form->Digitizer->width() / 10);
    QApplication::clipboard()->clear();
    // With an empty clipboard the paste is told with exactly one message.
    Form->PastePicMnu->trigger();
    EXPECT_EQ(Messages.size(), 1);
}

// gnuplot's charts of known curves: the user types the axis values of the
// frame the analysis found, clicks along the curve, saves; every point read
// back lies within 0.5 % of the y span of the true function.
TEST_F(SplineEditorTest, DigitizesGnuplotCharts)
{
    QFile areas(Data + QStringLiteral("plotarea.txt"));
    ASSERT_TRUE(areas.open(QIODevice::ReadOnly | QIODevice::Text));
    struct TArea
    {
        double Left, Right, Top, Bottom, XMin, XMax, YMin, YMax;
    };
    QMap<QString, TArea> area;
    // Each line is split on single spaces and needs at least 17 fields; field 0 is the file name
    // and the eight numbers are read from the even fields 2 to 16, skipping the odd ones; shorter
    // lines, such as the empty one after a final newline, are skipped.
    for (const QByteArray &line : areas.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 17)
            continue;
        area[QString::fromLatin1(f[0])] = { f[2].toDouble(), f[4].toDouble(), f[6].toDouble(), f[8].toDouble(),
            f[10].toDouble(), f[12].toDouble(), f[14].toDouble(), f[16].toDouble() };
    }
    const struct
    {
        const char *file;
        bool log;
        std::function<double(double)> f;
    } charts[] = {
        { "exp.jpg", false, [](double x) { return std::exp(x); } },
        { "power.jpg", true, [](double x) { return 2 * std::pow(x, 1.5); } },
    };
    // A fixed window size, then a short wait so the new size takes effect before any pixel is
    // mapped.
    Form->resize(1100, 780);
    QTest::qWait(20);
    for (const auto &chart : charts) {
        SCOPED_TRACE(chart.file);
        ASSERT_TRUE(area.contains(QString::fromLatin1(chart.file)));
        const TArea a = area[QString::fromLatin1(chart.file)];
        LoadAndWaitForAnalysis([&] { Drop(*Form, { QUrl::fromLocalFile(Data + QString::fromLatin1(chart.file)) }); });
        TScaledChartDigitizer *digitizer = Form->Digitizer;
        // The analysis put the calibration points on the frame's corners.
        EXPECT_NEAR(digitizer->CoordBox.P1X, a.Left, 1.5);
        EXPECT_NEAR(digitizer->CoordBox.P1Y, a.Bottom, 1.5);
        EXPECT_NEAR(digitizer->CoordBox.P2X, a.Right, 1.5);
        EXPECT_NEAR(digitizer->CoordBox.P2Y, a.Top, 1.5);
        // Inner values: decimal exponents on logarithmic axes.
        auto inner = [&](double v) { return chart.log ? std::log10(v) : v; };
        // Both axis toggles are clicked whenever the x toggle differs from the chart's scale.
        if (Form->LogScaleX->isChecked() != chart.log) {
            QTest::mouseClick(Form->LogScaleX, Qt::LeftButton);
            QTest::mouseClick(Form->LogScaleY, Qt::LeftButton);
        }
        // On a log chart the typed values are exponents: a YMax of 100 would be typed as 2.
        TypeInto(Form->Pos1Value, QString::number(inner(a.YMin)));
        TypeInto(Form->Pos2Value, QString::number(inner(a.YMax)));
        TypeInto(Form->Pos1Arg, QString::number(inner(a.XMin)));
        TypeInto(Form->Pos2Arg, QString::number(inner(a.XMax)));
        // Clears the curve, so only the 12 clicks below make it up.
        Form->ResetSplineMnu->trigger();
        EditNodes();
        // Clicks on the true curve, at the pixels gnuplot's plot area gives it,
        // kept clear of the frame's ink.
        const double span = inner(a.XMax) - inner(a.XMin);
        for (int i = 0; i < 12; ++i) {
            // Twelve points from 5 % to 95 % of the inner span: i = 0 gives 0.05, i = 11 gives
            // 0.95, in steps of 0.9 / 11, about 0.082.
            const double ix = inner(a.XMin) + span * (0.05 + 0.9 * i / 11);
            const double x = chart.log ? std::pow(10, ix) : ix;
            // Pixel x is linear in the inner x from Left to Right; pixel y counts up from Bottom
            // towards Top, so larger values sit higher.
            const double px = a.Left + (ix - inner(a.XMin)) / span * (a.Right - a.Left);
            const double py
                = a.Bottom - (inner(chart.f(x)) - inner(a.YMin)) / (inner(a.YMax) - inner(a.YMin)) * (a.Bottom - a.Top);
            const QPoint at = digitizer->ImageToScreen(QPoint(int(std::lround(px)), int(std::lround(py))));
            // An ASSERT stops the chart if a click would fall outside the widget.
            ASSERT_TRUE(digitizer->rect().contains(at));
            QTest::mouseClick(digitizer, Qt::LeftButton, {}, at);
        }
        const QString file = Temp.file(QString::fromLatin1(chart.file) + QStringLiteral(".spl"));
        // The suggested name is the chart's path with .spl in place of .jpg.
        Form->ChooseFile = [&](TSplineEditorForm::TFileQuestion, const QString &suggested) {
            EXPECT_EQ(suggested,
                Data + QString::fromLatin1(chart.file).replace(QStringLiteral(".jpg"), QStringLiteral(".spl")));
            return file;
        };
        Form->SaveSplineMnu->trigger();
        ASSERT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        // Read back through the class registry, as any saved file would be.
        const std::unique_ptr<TSplineApprox> read = SplineFabric::LoadFromFile(file);
        ASSERT_EQ(read->Count(), 12);
        EXPECT_EQ(read->XLog(), chart.log);
        EXPECT_EQ(read->YLog(), chart.log);
        const double ySpan = inner(a.YMax) - inner(a.YMin);
        for (int i = 0; i < read->Count(); ++i) {
            // On log charts the stored x is an exponent, so it is raised back to a real x before
            // the function is applied, and the function's value is compared as an exponent too.
            const double x = chart.log ? std::pow(10, read->PointX(i)) : read->PointX(i);
            EXPECT_NEAR(read->PointY(i), inner(chart.f(x)), 0.005 * ySpan) << "x " << x;
        }
    }
}
