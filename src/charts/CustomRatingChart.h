#pragma once

// A horizontal bar chart of the values, lowest at the bottom, 25 pixels a
// bar in a scroll box; bars take their group's colour. Qt Charts draws the
// frame, title and value axis; the bars and their labels are one item
// (charts/RatingBarsItem), so a change costs the bars on screen only.

#include "charts/UniChart.h"

class QChart;
class QChartView;
class QScrollArea;
class QValueAxis;
class TRatingBarsItem;

class TCustomRatingChartForm : public TUniChartForm
{
    Q_OBJECT
public:
    void Redraw() override;
    // The plotted entries, lowest first, as the bars show them.
    const std::vector<const TRatingValue *> &Bars() const { return FBars; }
    int ChartHeight() const;

    QScrollArea *ScrollBox = nullptr;
    QChartView *ChartView = nullptr;

protected:
    TCustomRatingChartForm(TRatingChart chart, const QString &caption, const QString &title,
        const QString &axisTitle, QWidget *owner);
    QWidget &PictureWidget() override;
    // The power class the flux rating filters by; 0 (any) elsewhere.
    virtual int PowerClass() const { return 0; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FitHeight();
    double LabelWidth();

    QChart *FChart = nullptr;
    QValueAxis *FAxisY = nullptr;
    QValueAxis *FAxisX = nullptr;
    TRatingBarsItem *FBarsItem = nullptr;
    std::vector<const TRatingValue *> FBars;
    // The library labels' widths, measured once per collected library.
    std::vector<double> FLabelWidths;
    int FMeasuredGeneration = -1;
    int FLeftMargin = 0;
};
