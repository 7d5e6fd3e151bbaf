/*
 * Fits both value axes to the points of every XY series on the chart. One pass gathers the minimum
 * and maximum over all points, and SetSpan pads, clamps and rounds each axis. Series that are not
 * XY series are skipped.
 */
#include "charts/ChartAxes.h"

#include <QChart>
#include <QValueAxis>
#include <QXYSeries>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void SetSpan(QValueAxis &axis, double low, double high, double margin)
{
    axis.setLabelFormat(QStringLiteral("%g"));
    if (low > high) {
        // No points: an empty square.
        axis.setRange(0, 1);
        return;
    }
    // With margin 0.1 and points from 2 to 10, pad is 0.8 and the range is 1.2 to 10.8 before
    // rounding to tidy ticks.
    double pad = (high - low) * margin;
    if (pad == 0)
        pad = low == 0 ? 1 : std::abs(low) * 0.05;
    // Quantities that cannot be negative keep the axis from going below 0.
    const double from = low >= 0 ? std::max(0.0, low - pad) : low - pad;
    axis.setRange(from, high + pad);
    axis.applyNiceNumbers();
}

} // namespace

void FitAxesToSeries(QChart &chart, QValueAxis &axisX, QValueAxis &axisY, double margin)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minX = inf, maxX = -inf, minY = inf, maxY = -inf;
    for (QAbstractSeries *series : chart.series()) {
        const auto *xy = qobject_cast<QXYSeries *>(series);
        if (!xy)
            continue;
        for (const QPointF &p : xy->points()) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    SetSpan(axisX, minX, maxX, margin);
    SetSpan(axisY, minY, maxY, margin);
}
