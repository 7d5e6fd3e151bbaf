#pragma once

// The hover readout of a chart's line: the x and y of the series point nearest
// to the mouse, shown as a tooltip.

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class QXYSeries;

// The point of the list nearest to the position by x (ties: the first); none
// for an empty list.
std::optional<QPointF> NearestPoint(const QList<QPointF> &points, const QPointF &position);
// "x = 350; y = 100.5": six significant digits, "." decimals.
QString ReadoutText(const QPointF &point);

// Shows the readout while the mouse is over the series' line.
void AttachReadout(QXYSeries &series);
