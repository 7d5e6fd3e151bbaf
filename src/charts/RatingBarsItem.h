#pragma once

// The bars of a rating chart, drawn as one item over the chart's plot area:
// each bar in its colour with its value on it and its label left of the plot.
// Qt's bar series makes an item per set and bar and lays them all out again
// on every change, which took seconds at thousands of LEDs; this item paints
// only the bars in the part being drawn, found by index (TRatingBarLayout).

#include "charts/RatingValues.h"

#include <QFont>
#include <QGraphicsObject>

#include <vector>

class QChart;

class TRatingBarsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    // Follows the chart's plot area; the x axis runs from 0 to XMax.
    explicit TRatingBarsItem(QChart &chart);

    // The bars, lowest first, and the widest label, which the chart leaves
    // room for left of the plot area.
    void SetBars(std::vector<const TRatingValue *> bars, double xMax, double labelWidth);
    // The axis labels' colour, and the grid's, for the lines between slots.
    void SetColors(const QColor &labels, const QColor &grid);
    const QFont &LabelFont() const { return FLabelFont; }
    TRatingBarLayout Layout() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static constexpr double LabelGap = 8;

private:
    void PlotAreaChanged();

    QChart &FChart;
    QRectF FPlot;
    std::vector<const TRatingValue *> FBars;
    double FXMax = 1;
    double FLabelWidth = 0;
    QFont FLabelFont;
    QFont FValueFont;
    QColor FLabelColor = Qt::black;
    QColor FGridColor = Qt::lightGray;
};
