#include "digitizer/VisualMarkers.h"

#include "app/FloatFormat.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QRectF MarkerBox(QPoint at, int size)
{
    return QRectF(at.x() - size, at.y() - size, 2.0 * size, 2.0 * size);
}

} // namespace

void DrawMarker(QPainter &canvas, const TMarkerStyle &style, QPoint at, const QRect &client, const QString &labelX,
    const QString &labelY)
{
    const uint8_t type = style.PointType;
    if (type < 1 || type > 6)
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(style.Color, style.PenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    // One path per marker: XOR then inverts every pixel once, also where lines cross.
    if (style.XorMode)
        canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPainterPath path;
    const int s = style.Size;
    switch (type) {
    case 1:
        path.addRect(MarkerBox(at, s));
        break;
    case 2:
        path.moveTo(at.x() - s, at.y());
        path.lineTo(at.x() + s, at.y());
        path.moveTo(at.x(), at.y() - s);
        path.lineTo(at.x(), at.y() + s);
        break;
    case 4:
        path.addEllipse(MarkerBox(at, s));
        break;
    default: // 3, 5, 6: guide lines to the left and bottom edges, and the square
        path.moveTo(client.left(), at.y());
        path.lineTo(at);
        path.lineTo(at.x(), client.top() + client.height());
        if (s > 0)
            path.addRect(MarkerBox(at, s));
        break;
    }
    canvas.strokePath(path, pen);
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
