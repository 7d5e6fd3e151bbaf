// The hover readout: the nearest point and its text.

#include "charts/ChartReadout.h"

#include <gtest/gtest.h>

TEST(ChartReadout, NearestPointByXAndItsText)
{
    const QList<QPointF> points { { 0, 5 }, { 10, 7 }, { 20, 9 } };
    EXPECT_EQ(NearestPoint(points, { 4, 100 }), QPointF(0, 5));
    EXPECT_EQ(NearestPoint(points, { 5, 0 }), QPointF(0, 5)); // a tie keeps the first
    EXPECT_EQ(NearestPoint(points, { 99, 0 }), QPointF(20, 9));
    EXPECT_FALSE(NearestPoint({}, { 1, 1 }).has_value());
    EXPECT_EQ(ReadoutText({ 350, 100.123456789 }), QStringLiteral("x = 350; y = 100.123"));
}
