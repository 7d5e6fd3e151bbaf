/*
 * Finds, on each mouse move over a chart view, the series point nearest to the mouse on screen and
 * shows its x and y in a tooltip. NearestPoint gives one candidate per series, chosen by x
 * distance in value space. Follow then measures each candidate's pixel distance to the mouse and
 * keeps the closest one within ReadoutReach. AttachReadout turns on mouse tracking so moves arrive
 * without a held button, then installs a filter owned by the view.
 */
#include "charts/ChartReadout.h"

#include <QChart>
#include <QChartView>
#include <QLineF>
#include <QMouseEvent>
#include <QToolTip>
#include <QXYSeries>

#include <cmath>

// The strict comparison keeps the first of equal distances, and the empty optional makes the first
// point always taken. Example: points at x 1, 3 and 5 with the position at x 4 give distances 3, 1
// and 1, so the point at x 3 wins.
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
    // With 'g', trailing zeros are dropped, so 350.0 reads 350. Values needing more than six
    // digits switch to exponent form, so 1234567 reads 1.23457e+06.
    return QStringLiteral("x = %1; y = %2").arg(point.x(), 0, 'g', 6).arg(point.y(), 0, 'g', 6);
}

namespace {

// Points farther than this from the mouse, in pixels, show no readout.
constexpr double ReadoutReach = 12;

class TReadoutFilter : public QObject
{
public:
    // Parented to the view, the filter is destroyed with it, so the reference it holds cannot
    // outlive the view.
    TReadoutFilter(QChartView &view)
        : QObject(&view)
        , FView(view)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // No hiding on Leave: under X the tip's own window would take the mouse
        // from the view. The tip hides itself once the mouse leaves its area.
        if (event->type() == QEvent::MouseMove)
            Follow(static_cast<QMouseEvent *>(event)->position());
        // Returning false lets the view handle every move as well, including the chart's own hover
        // signals.
        return false;
    }

private:
    void Follow(const QPointF &mouse)
    {
        QChart *chart = FView.chart();
        // Viewport pixels go to scene coordinates and then to chart item coordinates, which are
        // what mapToValue and mapToPosition expect.
        const QPointF scene = FView.mapToScene(mouse.toPoint());
        const QPointF inChart = chart->mapFromScene(scene);
        std::optional<QPointF> best;
        // Starting at the reach means only points within 12 pixels are kept; with <=, a later
        // series at an equal distance takes over.
        double bestDistance = ReadoutReach;
        for (QAbstractSeries *series : chart->series()) {
            auto *xy = qobject_cast<QXYSeries *>(series);
            // A series without axes cannot map between values and positions, so it is skipped, as
            // are hidden and non-XY series.
            if (!xy || !xy->isVisible() || xy->attachedAxes().isEmpty())
                continue;
            // The mouse is mapped through this series' own axes, so series on different axes are
            // each searched in their own values.
            const std::optional<QPointF> point = NearestPoint(xy->points(), chart->mapToValue(inChart, xy));
            if (!point)
                continue;
            const double distance = QLineF(chart->mapToPosition(*point, xy), inChart).length();
            if (distance <= bestDistance) {
                best = point;
                bestDistance = distance;
            }
        }
        const QPoint at = mouse.toPoint();
        const int reach = int(ReadoutReach);
        // The rectangle is 24 by 24 pixels around the mouse; the tooltip hides itself once the
        // mouse leaves it.
        if (best)
            QToolTip::showText(FView.viewport()->mapToGlobal(at), ReadoutText(*best), FView.viewport(),
                QRect(at - QPoint(reach, reach), QSize(2 * reach, 2 * reach)));
        else
            QToolTip::hideText();
    }

    QChartView &FView;
};

} // namespace

void AttachReadout(QChartView &view)
{
    view.setMouseTracking(true);
    view.viewport()->setMouseTracking(true);
    // Mouse events reach the viewport, not the view, so the filter watches the viewport.
    view.viewport()->installEventFilter(new TReadoutFilter(view));
}
