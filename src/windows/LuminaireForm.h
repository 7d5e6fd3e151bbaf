#pragma once

// "Расчёт светильника": the luminaire design for the main LED's working point.
// The LED, its bin, current and count come from the main window, which it
// follows; its own inputs (air, heat sink, board, driver and optics, a target
// flux, a driver's voltage window) are value frames kept in the settings. It
// shows the junction temperature and what follows from it, a red warning when
// the junction is too hot or no temperature settles, and a chart of the
// luminaire's flux and junction temperature against current with the working
// point marked (its data to CSV or the clipboard from the chart's menu). What it
// computes lives in LuminaireModel.

#include "windows/LEDFollower.h"
#include "windows/LuminaireModel.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class TAppLED;
class TLED;
class TQuarvelForm;
class TfrmValue;

class TLuminaireForm : public QWidget
{
    Q_OBJECT
public:
    TLuminaireForm(TQuarvelForm &mainForm, TAppLED &led, QWidget *owner);

    const TLuminaireView &View() const { return FView; }
    const TLuminaireSettings &Settings() const { return FSettings; }

    QLabel *TitleLbl = nullptr;
    // The inputs in the order of LuminaireInputs().
    std::vector<TfrmValue *> Inputs;
    QLabel *ResultsLbl = nullptr;
    QLabel *WarningLbl = nullptr;
    QLabel *SizingLbl = nullptr;
    QLabel *StringsLbl = nullptr;
    QChartView *ChartView = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LEDChanged(TLED *led);
    void InputChanged();
    void Recalculate();
    void ShowChart();

    QPointer<TQuarvelForm> FMainForm;
    TAppLED *FLED;
    TLuminaireSettings FSettings;
    TLuminaireView FView;
    QChart *FChart = nullptr;
    QLineSeries *FFluxSeries = nullptr;
    QLineSeries *FTempSeries = nullptr;
    QScatterSeries *FFluxPoint = nullptr;
    QScatterSeries *FTempPoint = nullptr;
    QValueAxis *FAxisX = nullptr;
    QValueAxis *FAxisFlux = nullptr;
    QValueAxis *FAxisTemp = nullptr;
    TLEDFollower<TLuminaireForm> FFollower;
};
