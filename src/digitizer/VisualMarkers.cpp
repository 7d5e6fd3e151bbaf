#include "digitizer/VisualMarkers.h"

#include "app/FloatFormat.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>

void DrawMarker(QPainter &canvas, const TMarkerStyle &style, QPoint at, const QRect &client, const QString &labelX,
    const QString &labelY)
{
    const uint8_t type = style.PointType;
    if (type < 1 || type > 6)
        return;
    // Pixel centres lie at +0.5: a one-pixel line then covers exactly its pixels.
    const QPointF c(at.x() + 0.5, at.y() + 0.5);
    const double s = style.Size;
    const QRectF box(c.x() - s, c.y() - s, 2 * s, 2 * s);
    QPainterPath path;
    switch (type) {
    case 1:
        path.addRect(box);
        break;
    case 2:
        path.moveTo(c.x() - s, c.y());
        path.lineTo(c.x() + s, c.y());
        path.moveTo(c.x(), c.y() - s);
        path.lineTo(c.x(), c.y() + s);
        break;
    case 4:
        path.addEllipse(box);
        break;
    default: // 3, 5, 6: guide lines from the left edge and to the bottom edge, and the square
        path.moveTo(client.left() + 0.5, c.y());
        path.lineTo(c);
        path.lineTo(c.x(), client.top() + client.height() + 0.5);
        if (s > 0)
            path.addRect(box);
        break;
    }
    // The pen's outline as one area: the XOR pen then inverts every pixel
    // once, also where lines cross or the guide lines meet the square.
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1, style.PenWidth));
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    const QPainterPath outline = stroker.createStroke(path).simplified();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (style.XorMode)
        canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    canvas.fillPath(outline, style.Color);
    canvas.restore();

    if (type == 5 || type == 6) {
        const QFontMetrics metrics(canvas.font());
        const int textHeight = metrics.height();
        const int half = style.PenWidth / 2;
        canvas.save();
        canvas.setBackgroundMode(Qt::TransparentMode);
        // drawText takes the baseline; the positions are those of the text's top.
        canvas.drawText(QPoint(client.left() + 2, at.y() - textHeight - half - 2 + metrics.ascent()), labelY);
        canvas.drawText(
            QPoint(at.x() + half + 2, client.top() + client.height() - textHeight - 2 + metrics.ascent()), labelX);
        canvas.restore();
    }
}

bool MarkerHit(int size, QPoint marker, QPoint mouse)
{
    return mouse.x() >= marker.x() - size && mouse.x() < marker.x() + size && mouse.y() >= marker.y() - size
        && mouse.y() < marker.y() + size;
}

QString FormatMarkerLabel(double value, QStringView labelFormat)
{
    return labelFormat.isEmpty() ? FloatToStr(value) : FormatFloat(value, labelFormat);
}
