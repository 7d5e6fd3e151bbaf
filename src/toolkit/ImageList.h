#pragma once

// An image list of vector pictures: every image is an SVG file drawn on the
// list's pixel grid, rendered on demand at the pixel density of the target, so
// it stays crisp on 1x and 2x screens alike. Copies share their renderings.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <memory>

class QPainter;

class TImageList
{
public:
    // Qt resource paths (or file paths) of SVG files, one per image. A file
    // that is missing or not SVG gives a transparent image.
    TImageList(QSize size, QStringList sources);
    // An empty list (no images, size 0 × 0), to be assigned later.
    TImageList();
    ~TImageList();
    TImageList(const TImageList &);
    TImageList &operator=(const TImageList &);

    int Count() const;
    QSize Size() const;
    int Width() const;
    int Height() const;

    // Draws image `index` with its top-left corner at (x, y), Size() big,
    // rendered at the painter's device pixel ratio (so it is sharp on 2x
    // screens); an index out of range draws nothing.
    void Draw(QPainter &canvas, int x, int y, int index) const;
    // Image `index`, Size() × ratio pixels, carrying that ratio; cached per
    // index and ratio. Null for an index out of range.
    QPixmap Pixmap(int index, qreal devicePixelRatio = 1.0) const;
    // As Pixmap, for code without a GUI thread at hand (no cache).
    QImage Image(int index, qreal devicePixelRatio = 1.0) const;
    // Image `index` as an icon, for buttons and windows. Each size is rendered
    // when first asked for (and cached), so an icon costs nothing until it is
    // shown. Empty for an index out of range.
    QIcon Icon(int index) const;

    // An icon drawn from several pictures of one subject: each size asked
    // for comes from the picture with the largest size not above it (the
    // smallest picture for smaller sizes), rendered on first use.
    static QIcon MultiSizeIcon(const QList<QPair<TImageList, int>> &pictures);

private:
    struct TData;
    std::shared_ptr<TData> FData;
};
