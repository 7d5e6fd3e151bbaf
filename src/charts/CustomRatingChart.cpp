#include "charts/CustomRatingChart.h"

#include "charts/ChartDataMenu.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHorizontalStackedBarSeries>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QColor ToQColor(const TRatingColor &color)
{
    return color.None ? QColor() : QColor(color.R, color.G, color.B);
}

} // namespace

TCustomRatingChartForm::TCustomRatingChartForm(TRatingChart chart, const QString &caption, const QString &title,
    const QString &axisTitle, QWidget *owner)
    : TUniChartForm(chart, caption, owner)
{
    FChart = new QChart;
    FChart->setTitle(ChartTitle(title));
    FChart->legend()->hide();
    FAxisX = new QValueAxis(FChart);
    FAxisX->setTitleText(axisTitle);
    FAxisX->setLabelFormat(QStringLiteral("%.0f"));
    FAxisY = new QBarCategoryAxis(FChart);
    QFont font = FAxisY->labelsFont();
    font.setPointSize(10);
    FAxisY->setLabelsFont(font);
    FAxisY->setTruncateLabels(false);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    ChartView = new QChartView(FChart);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->viewport()->installEventFilter(this);
    AttachDataMenu(*ChartView, QStringLiteral("Chart"), [this, axisTitle] { return RankingCsv(FBars, axisTitle); });

    ScrollBox = new QScrollArea(this);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidget(ChartView);
    ScrollBox->viewport()->installEventFilter(this);
    SetChartArea(ScrollBox);
}

int TCustomRatingChartForm::ChartHeight() const
{
    return RatingChartHeight(int(FBars.size()), ScrollBox->viewport()->height());
}

void TCustomRatingChartForm::Redraw()
{
    for (QAbstractSeries *series : FChart->series()) {
        FChart->removeSeries(series);
        delete series;
    }
    FBars = FValues.Ordered(PowerClass());
    const int n = int(FBars.size());
    // One stacked set per colour, each bar filled in its own set only: Qt's
    // bar sets have a single colour each.
    auto *series = new QHorizontalStackedBarSeries;
    series->setBarWidth(0.6);
    std::map<QRgb, QBarSet *> sets;
    QStringList categories;
    double top = 0;
    for (int i = 0; i < n; ++i) {
        const TRatingValue &value = *FBars[i];
        const QColor color = ToQColor(TRatingValues::ColorOf(value));
        const QRgb key = color.isValid() ? color.rgb() : 0x01000000;
        QBarSet *&set = sets[key];
        if (!set) {
            set = new QBarSet(QString());
            for (int j = 0; j < n; ++j)
                set->append(0);
            if (color.isValid()) {
                set->setColor(color);
                set->setBorderColor(color.darker(130));
            }
            // Black marks, but white ones on the black selected bar.
            set->setLabelColor(color.isValid() && color.lightness() < 100 ? Qt::white : Qt::black);
            series->append(set);
        }
        // The mark shows the value rounded ("0"): the bar takes the rounded
        // value, as the series formats its marks by significant digits only.
        set->replace(i, std::round(value.Y));
        top = std::max(top, value.Y);
        // The category axis drops a repeated label and shifts the later
        // ones: repeats are told apart by invisible spaces.
        QString label = value.Label;
        while (categories.contains(label))
            label += QChar(0x200B);
        categories << label;
    }
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(15);
    FChart->addSeries(series);
    FAxisY->clear();
    FAxisY->append(categories);
    series->attachAxis(FAxisY);
    series->attachAxis(FAxisX);
    FAxisX->setRange(0, top > 0 ? top * 1.08 : 1);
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
        const QPointF at = FChart->mapToValue(static_cast<QMouseEvent *>(event)->position());
        const int bar = int(std::lround(at.y()));
        if (bar >= 0 && bar < int(FBars.size()) && FBars[bar]->Kind == 0)
            PickLED(FBars[bar]->State);
    }
    return TUniChartForm::eventFilter(watched, event);
}
