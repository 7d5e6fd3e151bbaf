/*
 * Builds the calculator windows' plain chart pieces: a bare white chart, square-marker point
 * series added to it, and two value axes. Call order matters: AttachValueAxes binds only the
 * series the chart already holds, so series must be added first.
 */
#include "windows/PlainChart.h"

#include <QChart>
#include <QScatterSeries>
#include <QValueAxis>

QChart *NewPlainChart()
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    // Without this, the plot area brush set above is not painted.
    chart->setPlotAreaBackgroundVisible(true);
    return chart;
}

QScatterSeries *AddSquarePoints(QChart *chart, const QColor &fill, const QColor &border)
{
    auto *series = new QScatterSeries(chart);
    series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    series->setMarkerSize(9);
    series->setColor(fill);
    series->setBorderColor(border);
    chart->addSeries(series);
    return series;
}

void AttachValueAxes(
    QChart *chart, QValueAxis *&axisX, QValueAxis *&axisY, const QString &formatX, const QString &formatY)
{
    axisX = new QValueAxis(chart);
    axisY = new QValueAxis(chart);
    axisX->setLabelFormat(formatX);
    axisY->setLabelFormat(formatY);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // A series added after this loop follows neither axis.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
}
