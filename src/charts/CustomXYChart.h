#pragma once

// A point chart of the values: the library's LEDs as circles in their
// group's colour, the selected one as a labelled diamond, and the LED's
// label in a cream box over the point under the mouse.

#include "charts/UniChart.h"

class QAbstractAxis;
class QChart;
class QChartView;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QScatterSeries;

class TCustomXYChartForm : public TUniChartForm
{
    Q_OBJECT
public:
    void Redraw() override;
    // The library entries in the order of the library series' points.
    const std::vector<const TRatingValue *> &Points() const { return FPoints; }
    // The label shown for the library point at the position, or empty.
    QString LabelAt(int point) const;

    QChartView *ChartView = nullptr;
    QScatterSeries *LibrarySeries = nullptr;
    QScatterSeries *SelectedSeries = nullptr;

protected:
    TCustomXYChartForm(TRatingChart chart, const QString &caption, const QString &title, QAbstractAxis *axisX,
        QAbstractAxis *axisY, QWidget *owner);
    QWidget &PictureWidget() override;
    // What the chart adds after the points (the flux-and-power line).
    virtual void AfterPoints(double, double) { }
    bool eventFilter(QObject *watched, QEvent *event) override;

    QChart *FChart = nullptr;
    QAbstractAxis *FAxisX = nullptr;
    QAbstractAxis *FAxisY = nullptr;

private:
    void ShowHover(const QPointF &point, bool state);
    int PointAt(const QPointF &value) const;

    std::vector<const TRatingValue *> FPoints;
    QGraphicsRectItem *FHoverBox = nullptr;
    QGraphicsSimpleTextItem *FHoverText = nullptr;
};
