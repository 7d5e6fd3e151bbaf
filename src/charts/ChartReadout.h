#pragma once

// The hover readout of a chart: the x and y of the series point nearest to
// the mouse, shown as a tooltip while the mouse is within a few pixels of it.

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class QChartView;

// The point of the list nearest to the position by x (ties: the first); none
// for an empty list.
std::optional<QPointF> NearestPoint(const QList<QPointF> &points, const QPointF &position);
// "x = 350; y = 100.5": six significant digits, "." decimals.
QString ReadoutText(const QPointF &point);

// Follows the mouse over the view's chart, every line and point series.
void AttachReadout(QChartView &view);
