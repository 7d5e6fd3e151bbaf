#pragma once

// The current-from-voltage window: the current that flows at a voltage across
// the LED, or from a source through a series resistance, shown on the LED's
// current–voltage line and handed back to the main window's current input.
// What it computes lives in windows/VoltToCurrModel.

#include "windows/VoltToCurrModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class TLED;

class TUToIForm : public QDialog
{
    Q_OBJECT
public:
    explicit TUToIForm(QWidget *owner = nullptr);
    ~TUToIForm() override;

    // False at once, without showing, when the LED has no usable
    // current–voltage curve. Otherwise shows the window modally for the LED
    // and returns whether it was closed with "Принять". current comes in as
    // the main window's current (for the series resistance it needs) and goes
    // out as the current found.
    bool Execute(TLED &led, double &current);

    // The LED the window shows without showing it (Execute does this first).
    void Open(TLED &led, double mainCurrent);
    // What the fields give now.
    const TUToIResult &Result() const { return FResult; }

    QLabel *Label1 = nullptr;
    QLineEdit *UEdit = nullptr;
    QRadioButton *UOnLED = nullptr;
    QRadioButton *UOnBattery = nullptr;
    QLineEdit *REdit = nullptr;
    QLabel *WarnMsg = nullptr;
    QLabel *ResultLbl = nullptr;
    // The series resistance that gives the main window's current from the source.
    QLabel *SeriesLbl = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QChartView *ChartView = nullptr;
    QLineSeries *IVSeries = nullptr;
    QScatterSeries *PointSeries = nullptr;

private:
    void Recalculate();

    TLED *FLED = nullptr; // borrowed
    double FMainCurrent = 0;
    TUToIResult FResult;
    QChart *FChart = nullptr;
    QValueAxis *FAxisX = nullptr;
    QValueAxis *FAxisY = nullptr;
};
