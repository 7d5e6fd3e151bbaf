#pragma once

// A horizontal bar chart of the values, lowest at the bottom, 25 pixels a
// bar in a scroll box; bars take their group's colour.

#include "charts/UniChart.h"

class QBarCategoryAxis;
class QChart;
class QChartView;
class QScrollArea;
class QValueAxis;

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

    QChart *FChart = nullptr;
    QBarCategoryAxis *FAxisY = nullptr;
    QValueAxis *FAxisX = nullptr;
    std::vector<const TRatingValue *> FBars;
};
