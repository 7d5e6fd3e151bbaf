#pragma once

// What the graphs window draws for the main window's LED: the seven
// characteristics, each with its titles, its curve over a sweep and the
// operating point marked on it. No widgets, so it is tested on its own.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class TLED;

// The main window's inputs as the graphs window reads them.
struct TGraphInputs
{
    bool Ready = false; // the inputs hold usable values
    bool TempInUse = false;
    double Temp = 0; // °C
    double Current = 0; // mA
};

struct TGraphPlot
{
    // False when the inputs were not ready: nothing was set, titles included.
    bool Drawn = false;
    QString Title;
    QString BottomTitle;
    QString LeftTitle;
    QList<QPointF> Curve; // x ascending
    QList<QPointF> Points; // the operating point (or the fixed points)
};

// The items of the chart choice, in order.
QStringList GraphTypeItems();

// The values from min while not above max in steps of (max - min) / intervals,
// the running value kept and the step added each time. An empty or reversed
// range gives min alone, so a sweep always ends.
std::vector<double> SweepValues(double min, double max, int intervals);

// Sets the LED's temperature from the inputs (the main window's temperature,
// or none), then computes the chosen item (-1 or out of range: nothing).
TGraphPlot BuildGraph(TLED &led, int item, const TGraphInputs &inputs);
