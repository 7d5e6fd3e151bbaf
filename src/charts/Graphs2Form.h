#pragma once

// The graphs window ("Графики"): one of seven characteristics of the main
// window's LED as a curve, with the main window's operating point marked on
// it. What it draws comes from charts/Graphs2Model.

#include "charts/ChartPicture.h"
#include "charts/Graphs2Model.h"

#include <QWidget>

#include <functional>

class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QValueAxis;
class TLED;

class TFormGraphs : public QWidget
{
    Q_OBJECT
public:
    explicit TFormGraphs(QWidget *owner = nullptr);
    ~TFormGraphs() override;

    // Follows the LED (subscribed to its changes; twice is once) and reads
    // the main window's inputs through the function.
    void Bind(TLED *led, std::function<TGraphInputs()> inputs);
    // Draws the chart anew for the chosen item.
    void Draw();

    // Draws the program's mark on saved pictures.
    TWatermark Watermark;

    QComboBox *GraphType = nullptr;
    QPushButton *saveButton = nullptr;
    QChartView *ChartView = nullptr;
    QLineSeries *CurveSeries = nullptr;
    QScatterSeries *PointSeries = nullptr;
    QValueAxis *AxisX = nullptr;
    QValueAxis *AxisY = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LEDChanged(TLED *led);

    TLED *FLED = nullptr; // borrowed: the main window's LED
    std::function<TGraphInputs()> FInputs;
    QChart *FChart = nullptr;
};
