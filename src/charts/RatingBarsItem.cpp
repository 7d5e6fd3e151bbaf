/*
 * Paints every bar of a rating chart itself, in the chart's coordinates. The geometry comes from
 * the chart's plot area, kept in FPlot, refreshed on each plotAreaChanged and cut into equal slots
 * by TRatingBarLayout. SetBars and SetColors only store their values and ask for a repaint. paint
 * draws only the slots that meet the exposed rectangle. The bars are borrowed pointers, so the
 * values behind them must stay alive until the next SetBars.
 */
#include "charts/RatingBarsItem.h"

#include <QChart>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

QColor ToQColor(const TRatingColor &color)
{
    return QColor(color.R, color.G, color.B);
}

} // namespace

TRatingBarsItem::TRatingBarsItem(QChart &chart)
    : QGraphicsObject(&chart)
    , FChart(chart)
{
    // Over the chart's grid and axes, as the series' bars were.
    setZValue(10);
    // Without this flag, exposedRect in paint's option would not be worked out; with it, paint can
    // skip the slots outside the exposed part.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    FLabelFont = chart.font();
    FLabelFont.setPointSize(10);
    FValueFont = chart.font();
    connect(&chart, &QChart::plotAreaChanged, this, &TRatingBarsItem::PlotAreaChanged);
    // Reads the current plot area now, since the signal fires only on later changes.
    PlotAreaChanged();
}

void TRatingBarsItem::SetBars(std::vector<const TRatingValue *> bars, double xMax, double labelWidth)
{
    FBars = std::move(bars);
    // An xMax of 0 or below becomes 1, so the division in paint stays finite.
    FXMax = xMax > 0 ? xMax : 1;
    // boundingRect depends on the label width, so the geometry change is announced only when that
    // width changes.
    if (labelWidth != FLabelWidth) {
        prepareGeometryChange();
        FLabelWidth = labelWidth;
    }
    update();
}

void TRatingBarsItem::PlotAreaChanged()
{
    // Must come before FPlot changes, because boundingRect is derived from it.
    prepareGeometryChange();
    FPlot = FChart.plotArea();
    update();
}

TRatingBarLayout TRatingBarsItem::Layout() const
{
    return TRatingBarLayout(FPlot.top(), FPlot.height(), int(FBars.size()));
}

QRectF TRatingBarsItem::boundingRect() const
{
    // Reaches left over the labels and the gap, plus a pixel on each side for the pens. For
    // example, a plot starting at x=100 with labels 60 wide starts the rectangle at 31.
    return FPlot.adjusted(-FLabelWidth - LabelGap - 1, 0, 1, 0);
}

void TRatingBarsItem::SetColors(const QColor &labels, const QColor &grid)
{
    FLabelColor = labels;
    FGridColor = grid;
    update();
}

void TRatingBarsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const TRatingBarLayout layout = Layout();
    const QRectF exposed = option->exposedRect;
    // The exposed range is widened by a pixel each way, so lines on its edges are drawn. Visible
    // returns a half-open range of bar indexes.
    const auto [first, last] = layout.Visible(exposed.top() - 1, exposed.bottom() + 1);
    if (first == last)
        return;
    const double slot = layout.SlotHeight();
    // The lines between the slots, as the category axis drew them.
    painter->setPen(QPen(FGridColor, 1));
    // The line sits at the top of each slot except the topmost, whose top is the plot's edge. With
    // 4 bars, lines are drawn above bars 0, 1 and 2.
    for (int i = first; i < std::min(last, layout.Count() - 1); ++i) {
        const double y = layout.Centre(i) - slot / 2;
        painter->drawLine(QPointF(FPlot.left(), y), QPointF(FPlot.right(), y));
    }
    const QFontMetricsF metrics(FValueFont);
    for (int i = first; i < last; ++i) {
        const TRatingValue &value = *FBars[i];
        const QColor color = ToQColor(TRatingValues::ColorOf(value));
        const double top = layout.BarTop(i);
        const QRectF bar(
            FPlot.left(), top, FPlot.width() * std::clamp(value.Y / FXMax, 0.0, 1.0), layout.BarBottom(i) - top);
        painter->setPen(QPen(color.darker(130), 1));
        painter->setBrush(color);
        painter->drawRect(bar);
        // The value rounded ("0") in the bar's middle, white on a dark bar
        // (the selected one is black); past the end of a bar too short for it.
        const QString text = QString::number(std::llround(value.Y));
        const double width = metrics.horizontalAdvance(text);
        // Inside needs 2 px free on each side of the text; otherwise the text starts 3 px past the
        // bar's end.
        const bool inside = width + 4 <= bar.width();
        const QRectF mark(
            inside ? bar.center().x() - width / 2 : bar.right() + 3, layout.Centre(i) - slot / 2, width + 1, slot);
        painter->setFont(FValueFont);
        // The selected black (lightness 0) gets white text, while the library grey 0x80 (lightness
        // 128) gets black text.
        painter->setPen(inside && color.lightness() < 100 ? Qt::white : Qt::black);
        painter->drawText(mark, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->setFont(FLabelFont);
        painter->setPen(FLabelColor);
        // The label is right-aligned in a box that ends LabelGap to the left of the plot.
        const QRectF label(FPlot.left() - LabelGap - FLabelWidth, layout.Centre(i) - slot / 2, FLabelWidth, slot);
        painter->drawText(label, Qt::AlignRight | Qt::AlignVCenter, value.Label);
    }
}
