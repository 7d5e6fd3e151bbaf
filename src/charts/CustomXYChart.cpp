/*
 * Plots the ordered rating values as two scatter series on axes the subclass supplies: library
 * entries as coloured circles and Kind 1 entries as a labelled black diamond. Redraw rebuilds both
 * series in one pass and keeps FPoints parallel to the library series' point indices. It scales
 * both axes to the data and passes the bounds to AfterPoints. Hovering a library point fills a
 * cream label box by matching the reported values back to FPoints. A double-click while that box
 * is shown picks the LED whose label it carries.
 */
#include "charts/CustomXYChart.h"

#include "charts/ChartDataMenu.h"

#include <QAbstractAxis>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QMouseEvent>
#include <QPen>
#include <QScatterSeries>
#include <QVariant>

#include <algorithm>
#include <cmath>

TCustomXYChartForm::TCustomXYChartForm(TRatingChart chart, const QString &caption, const QString &title,
    QAbstractAxis *axisX, QAbstractAxis *axisY, QWidget *owner)
    : TUniChartForm(chart, caption, owner)
    , FAxisX(axisX)
    , FAxisY(axisY)
{
    FChart = new QChart;
    FChart->setTitle(ChartTitle(title));
    FChart->legend()->hide();
    // QChart::addAxis takes ownership of the axes the subclass created.
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);

    LibrarySeries = new QScatterSeries;
    LibrarySeries->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    LibrarySeries->setMarkerSize(9);
    SelectedSeries = new QScatterSeries;
    SelectedSeries->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    SelectedSeries->setMarkerSize(13);
    SelectedSeries->setColor(Qt::black);
    for (QScatterSeries *series : { LibrarySeries, SelectedSeries }) {
        FChart->addSeries(series);
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
    }
    // Only the library series reports hovers, so the selected diamond gets no hover box.
    connect(LibrarySeries, &QScatterSeries::hovered, this, &TCustomXYChartForm::ShowHover);

    ChartView = new QChartView(FChart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    // The viewport is watched for double-clicks that pick the hovered LED.
    ChartView->viewport()->installEventFilter(this);
    AttachDataMenu(*ChartView, QStringLiteral("Chart"),
        [this] { return RankingCsv(FValues.Ordered(), FAxisY->titleText()); });
    SetChartArea(ChartView);

    // The hover label: blue 10-point text in a cream box framed in black.
    FHoverBox = new QGraphicsRectItem(FChart);
    FHoverBox->setBrush(QColor(0xFF, 0xFB, 0xF0));
    FHoverBox->setPen(QPen(Qt::black));
    FHoverBox->setZValue(100);
    FHoverText = new QGraphicsSimpleTextItem(FHoverBox);
    QFont font = FHoverText->font();
    font.setPointSize(10);
    FHoverText->setFont(font);
    FHoverText->setBrush(QColor(0, 0, 0xFF));
    FHoverBox->hide();
}

void TCustomXYChartForm::Redraw()
{
    // An old hover box could name a point that is about to be removed.
    FHoverBox->hide();
    SelectedSeries->clear();
    FPoints.clear();
    // The library's points go in at once: a point at a time, the series
    // lays out all its points again after each (quadratic in the LEDs).
    QList<QPointF> libraryPoints;
    QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> libraryColors;
    // The minima come from the first value through the any flag; the maxima can start at 0 because
    // only positive values reach widen.
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    bool any = false;
    auto widen = [&](const TRatingValue &v) {
        minX = any ? std::min(minX, v.X) : v.X;
        minY = any ? std::min(minY, v.Y) : v.Y;
        maxX = std::max(maxX, v.X);
        maxY = std::max(maxY, v.Y);
        any = true;
    };
    for (const TRatingValue *value : FValues.Ordered()) {
        // Logarithmic axes have no place for a zero.
        if (value->X <= 0 || value->Y <= 0)
            continue;
        widen(*value);
        if (value->Kind == 1) {
            SelectedSeries->append(value->X, value->Y);
            QString text = value->Label;
            // The label becomes the series' whole point-label format, in which '@' begins a tag,
            // so each '@' is doubled first.
            SelectedSeries->setPointLabelsFormat(text.replace(QLatin1Char('@'), QStringLiteral("@@")));
            SelectedSeries->setPointLabelsVisible(true);
            continue;
        }
        // The index the point will have in the series keys its per-point colour.
        const int at = int(libraryPoints.size());
        libraryPoints.append(QPointF(value->X, value->Y));
        const QColor color = [&] {
            const TRatingColor c = TRatingValues::ColorOf(*value);
            return c.None ? QColor(Qt::gray) : QColor(c.R, c.G, c.B);
        }();
        libraryColors[at][QXYSeries::PointConfiguration::Color] = color;
        FPoints.push_back(value);
    }
    // Per-point settings are keyed by index, so they are set after the points they refer to.
    LibrarySeries->replace(libraryPoints);
    LibrarySeries->setPointsConfiguration(libraryColors);
    if (any) {
        // Dividing and multiplying by 1.5 pads both ends equally on a log axis: x from 0.5 to 10
        // gives a range of 0.333 to 15. With no plotted value, the ranges stay as they were.
        FAxisX->setRange(minX / 1.5, maxX * 1.5);
        FAxisY->setRange(minY / 1.5, maxY * 1.5);
    }
    // Only library points count here; the selected entry's y is left out.
    double maxLibraryY = 0;
    for (const TRatingValue *value : FPoints)
        maxLibraryY = std::max(maxLibraryY, value->Y);
    // The first bound is the x axis minimum just set, or 0 when nothing was plotted.
    AfterPoints(minX / 1.5, maxLibraryY);
}

QString TCustomXYChartForm::LabelAt(int point) const
{
    // Any index out of range, including PointAt's -1, gives an empty label, which hides the box.
    return point >= 0 && point < int(FPoints.size()) ? FPoints[point]->Label : QString();
}

int TCustomXYChartForm::PointAt(const QPointF &value) const
{
    // The series reports the point's values; the first entry with them answers.
    for (int i = 0; i < int(FPoints.size()); ++i)
        if (FPoints[i]->X == value.x() && FPoints[i]->Y == value.y())
            return i;
    return -1;
}

void TCustomXYChartForm::ShowHover(const QPointF &point, bool state)
{
    // state is false when the mouse leaves the point.
    const QString label = state ? LabelAt(PointAt(point)) : QString();
    if (label.isEmpty()) {
        FHoverBox->hide();
        return;
    }
    FHoverText->setText(label);
    // The cursor goes from global to view, then scene, then chart coordinates, where the box
    // lives.
    const QPointF mouse = FChart->mapFromScene(ChartView->mapToScene(ChartView->mapFromGlobal(QCursor::pos())));
    const QRectF text = FHoverText->boundingRect();
    const double w = text.width(), h = text.height();
    // The text is centred on the mouse, with the box 5 pixels wider on each side above it.
    // Example: text 60 by 14 with the mouse at (200, 100) gives the box at (165, 77), 70 by 18,
    // and the text at (170, 79), ending 5 pixels above the cursor.
    const double left = mouse.x() - std::trunc(w / 2);
    FHoverBox->setRect(left - 5, mouse.y() - h - 9, w + 10, h + 4);
    FHoverText->setPos(left, mouse.y() - h - 7);
    FHoverBox->show();
}

QWidget &TCustomXYChartForm::PictureWidget()
{
    return *ChartView;
}

bool TCustomXYChartForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ChartView->viewport() && event->type() == QEvent::MouseButtonDblClick && PickLED
        && FHoverBox->isVisible()) {
        for (int i = 0; i < int(FPoints.size()); ++i)
            if (FPoints[i]->Label == FHoverText->text()) {
                PickLED(FPoints[i]->State);
                break;
            }
    }
    return TUniChartForm::eventFilter(watched, event);
}
