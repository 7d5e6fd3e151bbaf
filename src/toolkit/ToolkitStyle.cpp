/*
 * Supplies a proxy style whose tool bar extension icons come from an icon engine that draws a
 * double chevron on a 16-unit grid, scaled to whatever rect or pixmap size is asked for. Every
 * other standard icon comes from the base style.
 */
#include "toolkit/ToolkitStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A double chevron (the "more items" glyph of menu bars and tool bars),
// pointing right or down, drawn for any size asked for.
class TChevronIconEngine : public QIconEngine
{
public:
    explicit TChevronIconEngine(bool down)
        : FDown(down)
    {
    }

    QIconEngine *clone() const override { return new TChevronIconEngine(FDown); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Saving and restoring keeps the translate, scale and rotate below out of the caller's
        // painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Maps the 16 × 16 design grid onto the rect, so every size draws the same shape.
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        if (FDown) {
            // A quarter turn about the origin then a shift of 16 units right turns the
            // right-pointing chevrons downward: a point (x, y) ends at (16 - y, x), so the tip
            // (7.5, 8) lands at (8, 7.5).
            painter->translate(16, 0);
            painter->rotate(90);
        }
        QPainterPath path;
        for (const qreal x : { 3.5, 8.5 }) {
            path.moveTo(x, 4);
            path.lineTo(x + 4, 8);
            path.lineTo(x, 12);
        }
        // Fixed colours rather than the palette; only the Disabled mode looks different.
        const QColor color = mode == QIcon::Disabled ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x37, 0x47, 0x4F);
        painter->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // A transparent pixmap in device pixels, painted over its whole area.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

private:
    bool FDown;
};

} // namespace

TToolkitStyle::TToolkitStyle()
    : QProxyStyle(nullptr)
{
}

QIcon TToolkitStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        // A new engine for each call; the QIcon takes ownership of it.
        return QIcon(new TChevronIconEngine(false));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new TChevronIconEngine(true));
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}
