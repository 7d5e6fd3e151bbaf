#include "charts/ChartReadout.h"

#include <QCursor>
#include <QToolTip>
#include <QXYSeries>

#include <cmath>

std::optional<QPointF> NearestPoint(const QList<QPointF> &points, const QPointF &position)
{
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (const QPointF &p : points) {
        const double distance = std::abs(p.x() - position.x());
        if (!best || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

QString ReadoutText(const QPointF &point)
{
    return QStringLiteral("x = %1; y = %2").arg(point.x(), 0, 'g', 6).arg(point.y(), 0, 'g', 6);
}

void AttachReadout(QXYSeries &series)
{
    QObject::connect(&series, &QXYSeries::hovered, &series, [&series](const QPointF &position, bool state) {
        const std::optional<QPointF> point = state ? NearestPoint(series.points(), position) : std::nullopt;
        if (point)
            QToolTip::showText(QCursor::pos(), ReadoutText(*point));
        else
            QToolTip::hideText();
    });
}
