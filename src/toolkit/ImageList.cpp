/*
 * Renders lists of SVG pictures at a fixed logical size into images and pixmaps at any device
 * pixel ratio. Copies of a TImageList share one TData, whose renderers are created on first use
 * and whose pixmaps are cached per index and ratio, so every copy shares both caches. Draw, Icon
 * and the icon engine all go through Pixmap, which calls Image on a cache miss. The icon engine
 * holds list-and-index pairs sorted by width, and for each size asked for it renders the
 * best-fitting picture scaled to that size.
 */
#include "toolkit/ImageList.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <vector>

// Mutable members let the const accessors fill the caches; no code here removes a cached pixmap or
// renderer.
struct TImageList::TData
{
    QSize Size;
    QStringList Sources;
    // One renderer per image, loaded on first use.
    mutable std::vector<std::unique_ptr<QSvgRenderer>> Renderers;
    // Key: index and the ratio in hundredths (ratios such as 1.25 and 1.5 occur).
    mutable QHash<QPair<int, int>, QPixmap> Pixmaps;

    // Callers check index against Count() first; Renderers has one slot per source, so the slot
    // exists and stays null until this call creates its renderer.
    QSvgRenderer &Renderer(int index) const
    {
        auto &renderer = Renderers[size_t(index)];
        if (!renderer)
            renderer = std::make_unique<QSvgRenderer>(Sources[index]);
        return *renderer;
    }
};

namespace {

int RatioKey(qreal ratio)
{
    // Rounding to hundredths makes nearby ratios share one cache entry, e.g. 1.333 and 1.334 both
    // give 133.
    return qRound(ratio * 100);
}

// Renders the pictures of an icon on demand, through their lists' caches.
class TImageListIconEngine : public QIconEngine
{
public:
    explicit TImageListIconEngine(QList<QPair<TImageList, int>> pictures)
        : FPictures(std::move(pictures))
    {
        // Ascending width order lets Picture take the last fitting entry as the largest fit and
        // front() as the smallest picture.
        std::sort(FPictures.begin(), FPictures.end(),
            [](const auto &a, const auto &b) { return a.first.Width() < b.first.Width(); });
    }

    QIconEngine *clone() const override { return new TImageListIconEngine(FPictures); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Never larger than asked, keeping the picture's proportions.
        const QSize natural = Picture(size).first.Size();
        // The chosen picture's size is scaled up or down to fit: with pictures 16 and 32 wide, a
        // request for 24 × 24 gives the 16-wide picture at 24 × 24; an empty list size gives an
        // empty size, and pixmap then returns null.
        return natural.isEmpty() ? QSize() : natural.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty())
            return {};
        const auto &[list, index] = Picture(size);
        // Rendering at the width ratio keeps the vector sharp: the 16-wide picture asked for at 24
        // renders at ratio 1.5, so 24 pixels.
        QPixmap pixmap = list.Pixmap(index, qreal(actual.width()) / list.Width());
        pixmap.setDevicePixelRatio(1.0); // a plain pixmap of that size, as QIcon expects
        // Looks other than Normal and Active come from the style, which exists only in a widget
        // application.
        if (mode != QIcon::Normal && mode != QIcon::Active && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Asks for device pixels, e.g. a 16 × 16 rect on a 2x painter wants 32 × 32, then tags the
        // result with the ratio so it covers the rect in logical units.
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), image);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto &picture : FPictures)
            sizes << picture.first.Size();
        return sizes;
    }

private:
    const QPair<TImageList, int> &Picture(const QSize &size) const
    {
        // Starting at the smallest picture means sizes below every picture still get one;
        // FPictures is non-empty because MultiSizeIcon builds no engine from an empty list.
        const QPair<TImageList, int> *chosen = &FPictures.front();
        for (const auto &picture : FPictures)
            if (picture.first.Width() <= size.width())
                chosen = &picture;
        return *chosen;
    }

    QList<QPair<TImageList, int>> FPictures;
};

} // namespace

TImageList::TImageList(QSize size, QStringList sources)
    : FData(std::make_shared<TData>())
{
    FData->Size = size;
    FData->Sources = std::move(sources);
    // One null renderer slot per source, filled by TData::Renderer on first use.
    FData->Renderers.resize(size_t(FData->Sources.size()));
}

TImageList::TImageList()
    : TImageList(QSize(0, 0), {})
{
}

TImageList::~TImageList() = default;
TImageList::TImageList(const TImageList &) = default;
TImageList &TImageList::operator=(const TImageList &) = default;

int TImageList::Count() const
{
    return int(FData->Sources.size());
}

QSize TImageList::Size() const
{
    return FData->Size;
}

int TImageList::Width() const
{
    return FData->Size.width();
}

int TImageList::Height() const
{
    return FData->Size.height();
}

QImage TImageList::Image(int index, qreal devicePixelRatio) const
{
    // The default list's 0 × 0 size gives a null image rather than a 1 × 1 one.
    if (index < 0 || index >= Count() || FData->Size.isEmpty())
        return {};
    // The negated comparison sends NaN, zero and negative ratios alike to 1.
    if (!(devicePixelRatio > 0))
        devicePixelRatio = 1.0;
    const int key = RatioKey(devicePixelRatio);
    // The rounded ratio is used so the image matches its cache key: width 16 at ratio 1.25 gives
    // 20 pixels, and qMax keeps at least one pixel for tiny ratios.
    const QSize pixels(qMax(1, qRound(Width() * key / 100.0)), qMax(1, qRound(Height() * key / 100.0)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer &renderer = FData->Renderer(index);
    // A missing or non-SVG source leaves the image transparent at its full size.
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    image.setDevicePixelRatio(key / 100.0);
    return image;
}

QPixmap TImageList::Pixmap(int index, qreal devicePixelRatio) const
{
    if (index < 0 || index >= Count())
        return {};
    if (!(devicePixelRatio > 0))
        devicePixelRatio = 1.0;
    const QPair<int, int> key(index, RatioKey(devicePixelRatio));
    auto found = FData->Pixmaps.constFind(key);
    if (found != FData->Pixmaps.constEnd())
        return *found;
    // Stored under the rounded ratio, so later calls with 1.333 and 1.334 reuse this pixmap.
    const QPixmap pixmap = QPixmap::fromImage(Image(index, devicePixelRatio));
    FData->Pixmaps.insert(key, pixmap);
    return pixmap;
}

void TImageList::Draw(QPainter &canvas, int x, int y, int index) const
{
    if (index < 0 || index >= Count())
        return;
    const qreal ratio = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    // The pixmap carries its ratio, so it covers Size() in logical units.
    canvas.drawPixmap(QPoint(x, y), Pixmap(index, ratio));
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return MultiSizeIcon({ { *this, index } });
}

QIcon TImageList::MultiSizeIcon(const QList<QPair<TImageList, int>> &pictures)
{
    return pictures.isEmpty() ? QIcon() : QIcon(new TImageListIconEngine(pictures));
}
