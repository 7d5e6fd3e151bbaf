#pragma once

// The datasheet override window: the user works out a flux by hand as base
// flux × relative flux × temperature factor, reading the relative flux off the
// LED's flux–current curve, beyond its measured currents too, by dragging on
// the chart; a point picked beyond the measured range shows how the curve
// would continue through it. What it computes lives in
// windows/IAmDatasheetModel.

#include "windows/IAmDatasheetModel.h"

#include <QDialog>

class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class TLED;

class TIKnowBetterThanDatasheet : public QDialog
{
    Q_OBJECT
public:
    explicit TIKnowBetterThanDatasheet(QWidget *owner = nullptr);
    ~TIKnowBetterThanDatasheet() override;

    // Open, then shows the window modally.
    void ShowDatasheet(TLED &led);
    // Takes the LED (borrowed), its bin flux as the base flux, and fills the chart.
    void Open(TLED &led);

    QLabel *Label1 = nullptr;
    QLineEdit *BasicFlux = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *RelFlux = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *TempKoeff = nullptr;
    // A temperature whose factor, read off the flux–temperature curve, goes into TempKoeff.
    QLineEdit *TempEdit = nullptr;
    QLabel *Result = nullptr;
    QChartView *ChartView = nullptr;
    QLineSeries *MeasuredSeries = nullptr;
    QLineSeries *LowerSeries = nullptr;
    QLineSeries *UpperSeries = nullptr;
    QLineSeries *ContinuationSeries = nullptr;
    QScatterSeries *PickSeries = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillChart();
    void UpdateResult();
    void TempEditChanged();
    void PickAt(const QPoint &viewportPos);
    void DrawContinuation(const QPointF &point);

    TLED *FLED = nullptr; // borrowed
    TDatasheetCurves FCurves;
    bool FMouseHeld = false;
    QChart *FChart = nullptr;
    QValueAxis *FAxisX = nullptr;
    QValueAxis *FAxisY = nullptr;
};
