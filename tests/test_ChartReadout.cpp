// The hover readout: the nearest point, its text, and the tooltip over a chart.

#include "charts/ChartReadout.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

TEST(ChartReadout, NearestPointByXAndItsText)
{
    const QList<QPointF> points { { 0, 5 }, { 10, 7 }, { 20, 9 } };
    // Only x counts: 4 is 4 from 0 and 6 from 10, so a y of 100 makes no difference.
    EXPECT_EQ(NearestPoint(points, { 4, 100 }), QPointF(0, 5));
    EXPECT_EQ(NearestPoint(points, { 5, 0 }), QPointF(0, 5)); // a tie keeps the first
    // Past the last x, the last point is nearest; an empty list gives no point.
    EXPECT_EQ(NearestPoint(points, { 99, 0 }), QPointF(20, 9));
    EXPECT_FALSE(NearestPoint({}, { 1, 1 }).has_value());
    // y shows as 100.123, and x as a plain 350.
    EXPECT_EQ(ReadoutText({ 350, 100.123456789 }), QStringLiteral("x = 350; y = 100.123"));
}

TEST(ChartReadout, TheMouseNearAPointShowsItsValues)
{
    QChartView view;
    auto *series = new QLineSeries;
    series->append({ { 0, 0 }, { 50, 20 }, { 100, 100 } });
    view.chart()->addSeries(series);
    view.chart()->createDefaultAxes();
    view.resize(400, 300);
    AttachReadout(view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Maps the data point (50, 20) through chart, scene and viewport coordinates, then moves 3
    // right and 2 up, close to the point but not on it.
    const QPoint near
        = view.mapFromScene(view.chart()->mapToScene(view.chart()->mapToPosition({ 50, 20 }, series))) + QPoint(3, -2);
    QTest::mouseMove(view.viewport(), near);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("x = 50; y = 20"));
    QTest::mouseMove(view.viewport(), QPoint(5, 5));
    // The tooltip may hide after a delay, so the test waits up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}
