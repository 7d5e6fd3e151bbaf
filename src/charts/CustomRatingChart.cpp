/*
 * Builds a horizontal bar rating in a Qt chart inside a vertically scrolling box. The chart draws
 * the title, the value axis and a hidden slot axis, while TRatingBarsItem paints the bars and
 * their labels. Redraw fetches the ordered entries, sets both ranges, widens the left margin for
 * the labels and hands the bars to the item. FitHeight then sizes the view to the box's width and
 * a height for the bar count. The event filter refits on box resizes and turns a double-click on a
 * bar into PickLED.
 */
#include "charts/CustomRatingChart.h"

#include "charts/ChartDataMenu.h"
#include "charts/RatingBarsItem.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

TCustomRatingChartForm::TCustomRatingChartForm(TRatingChart chart, const QString &caption, const QString &title,
    const QString &axisTitle, QWidget *owner)
    : TUniChartForm(chart, caption, owner)
{
    FChart = new QChart;
    FChart->setTitle(ChartTitle(title));
    FChart->legend()->hide();
    // The untouched margin is kept, so each Redraw adds label room to it and not to a margin
    // widened before.
    FLeftMargin = FChart->margins().left();
    FAxisX = new QValueAxis(FChart);
    FAxisX->setTitleText(axisTitle);
    FAxisX->setLabelFormat(QStringLiteral("%.0f"));
    // The bars' slots run from -0.5 to count - 0.5, bar i centred on i; the
    // item draws the labels and the lines between the slots.
    FAxisY = new QValueAxis(FChart);
    FAxisY->setLabelsVisible(false);
    FAxisY->setGridLineVisible(false);
    FAxisY->setTickCount(2);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    // An empty series on both axes, so the chart maps values and positions.
    auto *frame = new QLineSeries;
    FChart->addSeries(frame);
    frame->attachAxis(FAxisX);
    frame->attachAxis(FAxisY);
    FBarsItem = new TRatingBarsItem(*FChart);
    // The bars take the value axis's label and grid colours, so they match the chart's theme.
    FBarsItem->SetColors(FAxisX->labelsBrush().color(), FAxisX->gridLineColor());
    ChartView = new QChartView(FChart);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->viewport()->installEventFilter(this);
    // The CSV reads FBars when asked, so it matches the last Redraw.
    AttachDataMenu(*ChartView, QStringLiteral("Chart"), [this, axisTitle] { return RankingCsv(FBars, axisTitle); });

    ScrollBox = new QScrollArea(this);
    // The box does not stretch the view; FitHeight sets the view's size. With no horizontal bar,
    // the width follows the viewport.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidget(ChartView);
    // Resizes of the box's viewport are what drive FitHeight.
    ScrollBox->viewport()->installEventFilter(this);
    SetChartArea(ScrollBox);
}

int TCustomRatingChartForm::ChartHeight() const
{
    return RatingChartHeight(int(FBars.size()), ScrollBox->viewport()->height());
}

double TCustomRatingChartForm::LabelWidth()
{
    const QFontMetricsF metrics(FBarsItem->LabelFont());
    const std::vector<TRatingValue> &library = FValues.Library();
    // The generation starts at -1, so the first call measures; later calls measure again only when
    // the library's generation changes.
    if (FMeasuredGeneration != FValues.LibraryGeneration()) {
        FMeasuredGeneration = FValues.LibraryGeneration();
        FLabelWidths.resize(library.size());
        for (size_t i = 0; i < library.size(); ++i)
            FLabelWidths[i] = metrics.horizontalAdvance(library[i].Label);
    }
    double width = 0;
    for (const TRatingValue *value : FBars) {
        // An entry inside the library vector gets its cached width. Any other entry gives an index
        // past the vector's size and is measured on the spot.
        const size_t at = size_t(value - library.data());
        width = std::max(width, at < library.size() ? FLabelWidths[at] : metrics.horizontalAdvance(value->Label));
    }
    // Rounding up keeps the margin from clipping the widest label.
    return std::ceil(width);
}

void TCustomRatingChartForm::Redraw()
{
    FBars = FValues.Ordered(PowerClass());
    const int n = int(FBars.size());
    double top = 0;
    for (const TRatingValue *value : FBars)
        top = std::max(top, value->Y);
    // 8% head room: a top value of 250 gives an axis to 270. With no positive value, the range is
    // 0 to 1.
    const double xMax = top > 0 ? top * 1.08 : 1;
    FAxisX->setRange(0, xMax);
    // Three bars give -0.5 to 2.5. No bars still give -0.5 to 0.5, so the range never collapses.
    FAxisY->setRange(-0.5, std::max(n, 1) - 0.5);
    // Room for the labels left of the plot area, which the chart leaves for
    // an axis's own labels only.
    const double labelWidth = LabelWidth();
    QMargins margins = FChart->margins();
    // The margin is the base margin plus the label width plus the gap, truncated to whole pixels.
    margins.setLeft(FLeftMargin + int(labelWidth + TRatingBarsItem::LabelGap));
    FChart->setMargins(margins);
    FBarsItem->SetBars(FBars, xMax, labelWidth);
    // The height depends on the bar count just set.
    FitHeight();
}

void TCustomRatingChartForm::FitHeight()
{
    ChartView->resize(ScrollBox->viewport()->width(), ChartHeight());
}

QWidget &TCustomRatingChartForm::PictureWidget()
{
    return *ChartView;
}

bool TCustomRatingChartForm::eventFilter(QObject *watched, QEvent *event)
{
    // The chart view is watched from before the scroll box exists.
    if (ScrollBox && watched == ScrollBox->viewport() && event->type() == QEvent::Resize)
        FitHeight();
    if (watched == ChartView->viewport() && event->type() == QEvent::MouseButtonDblClick && PickLED) {
        const QPointF at = ChartView->mapToScene(static_cast<QMouseEvent *>(event)->position().toPoint());
        // BarAt maps the scene y to a bar index and gives none off the bars.
        const std::optional<int> bar = FBarsItem->Layout().BarAt(at.y());
        // Only bars of Kind 0 pick an LED; a double-click on any other bar is ignored.
        if (bar && FBars[*bar]->Kind == 0)
            PickLED(FBars[*bar]->State);
    }
    // The filter never consumes the event; the base class sees it too.
    return TUniChartForm::eventFilter(watched, event);
}
