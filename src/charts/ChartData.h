#pragma once

// A chart's data as CSV text: an x and a y column per series, "." decimals,
// for the clipboard or a file.

#include <QList>
#include <QPointF>
#include <QString>

struct TChartDataSeries
{
    QString Name;
    QList<QPointF> Points;
};

// A header row ("<name>: <x title>", "<name>: <y title>" per series), then one
// row per point index; a series with fewer points leaves its cells empty.
// Comma-separated, fields quoted where they need it, lines ended by CR LF.
QString ChartDataCsv(const QList<TChartDataSeries> &series, const QString &xTitle, const QString &yTitle);
