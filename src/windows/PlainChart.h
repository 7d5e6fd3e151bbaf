#pragma once

// The plain chart the calculator windows draw on: no title, no legend, a white
// back wall, value axes on the bottom and the left that every series follows,
// and square markers for single points.

#include <QColor>
#include <QString>

class QChart;
class QScatterSeries;
class QValueAxis;

QChart *NewPlainChart();
// A point series of square markers, added to the chart.
QScatterSeries *AddSquarePoints(QChart *chart, const QColor &fill, const QColor &border);
// The two axes, each with its label format, attached to every series added so far.
void AttachValueAxes(
    QChart *chart, QValueAxis *&axisX, QValueAxis *&axisY, const QString &formatX, const QString &formatY);
