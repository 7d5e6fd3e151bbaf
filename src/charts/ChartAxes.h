#pragma once

// Value axes that follow what the chart's series hold: both axes span every
// point of every series, widened by a share of the span so that markers at the
// edge stay whole (never below 0 for values that are not), and rounded to
// tidy ticks.

class QChart;
class QValueAxis;

void FitAxesToSeries(QChart &chart, QValueAxis &axisX, QValueAxis &axisY, double margin);
