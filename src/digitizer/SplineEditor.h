#pragma once

// "Редактор кривых (сплайнов)": the window in which the user makes a curve
// file from a datasheet chart: calibrates the picture with two points, clicks
// the curve's points (snapped to the ink once the picture is analysed), types
// or pastes them as a table, or loads a curve and moves its points; saves the
// result as an XML curve file. The points, the curve, the undo history and
// the calibration rules live in TSplineEditorModel; this window mirrors the
// points as the digitizer's markers.

#include "digitizer/ScaledImageDecartes.h"
#include "digitizer/SplineEditorModel.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TScaledChartDigitizer;
class TVisualPoint;

class TSplineEditorForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSplineEditorForm(QWidget *parent = nullptr);
    ~TSplineEditorForm() override;

    TSplineEditorModel &Model() { return FModel; }

    // Shows a curve: its points become the curve markers; in mode 0 its
    // extremes become the calibration values and its axes the check boxes;
    // outside mode 2 the box is fitted to it.
    void ShowCurve(const TSplineApprox &curve);
    // The curve from the curve markers, on the axes of the check boxes.
    void RebuildCurve();
    // Which markers the mouse may take, from "Кликом мыши".
    void ApplyActions();

    // The file operations behind the menu and a drop; each raises its error.
    void LoadSpline(const QString &fileName);
    void SaveSpline(const QString &fileName);
    void LoadPicture(const QString &fileName);
    // The clipboard's picture, loaded like a picture file.
    void PastePicture();
    // The save dialog's default file name.
    const QString &SaveFileName() const { return FSaveFileName; }

    // Asks for a file name: for opening a curve, opening a picture or saving
    // a curve. Empty when the user cancelled. Replaceable (tests).
    enum class TFileQuestion : uint8_t { OpenSpline, OpenPicture, SaveSpline };
    std::function<QString(TFileQuestion question, const QString &suggested)> ChooseFile;

    TScaledChartDigitizer *Digitizer = nullptr;
    QMenuBar *MainMenu = nullptr;
    QAction *LoadSplineMnu = nullptr;
    QAction *SaveSplineMnu = nullptr;
    QAction *ResetSplineMnu = nullptr;
    QAction *UndoMnu = nullptr;
    QAction *RedoMnu = nullptr;
    QAction *LoadPicMnu = nullptr;
    QAction *PastePicMnu = nullptr;
    QAction *MagnifierMnu = nullptr;
    std::array<QRadioButton *, 3> Actions {};
    QLineEdit *Pos1Value = nullptr;
    QLineEdit *Pos2Value = nullptr;
    QCheckBox *LogScaleY = nullptr;
    QLineEdit *Pos1Arg = nullptr;
    QLineEdit *Pos2Arg = nullptr;
    QCheckBox *LogScaleX = nullptr;
    QComboBox *ColorBox1 = nullptr;
    QPushButton *TblInputBtn = nullptr;
    QPushButton *SetPosValues = nullptr;
    QPushButton *OkBtn = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 3> StatusPanels {}; // x and y under the pointer, curve points

    QColor CurveColor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *CreateSidePanel();
    void CreateMenu();
    // Runs a user's command, showing its error instead of raising it.
    void Guarded(const std::function<void()> &action);
    void ReadCalibrationValues();
    void AddCurvePoint(Qt::MouseButton button, QPoint pos);
    TVisualPoint *AddCurveMarker(double x, double y, const QColor &color);
    // Replaces the curve markers without the point notifications.
    void SetCurveMarkers(const TCurveNodes &nodes);
    TCurveNodes MarkerNodes() const;
    // The digitizer's point notifications: one user edit.
    void PointsChanged();
    void DrawCurve(QPainter &canvas);
    void AutoCalibrate();
    void TableInput();
    void OpenFile(const QString &fileName);
    // The pointer's values and the number of curve points in the status bar.
    void ShowPointer(QPoint screen);
    void ShowPointCount();

    TSplineEditorModel FModel;
    TVisualPoint *FCalibration1 = nullptr;
    TVisualPoint *FCalibration2 = nullptr;
    QString FSaveFileName;
    bool FBuilding = false; // markers being replaced: their notifications are no edits
    bool FLastKeyArrow = false;
    uint64_t FGesture = 0;
    TPointPositionDialog FPreviousPositionDialog;
};
