#include "windows/MainFormImages.h"

#include "app/WebSite.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>

#include <optional>

// Outside any namespace: the resource's initialiser is a global function.
static void InitMainFormResources()
{
    // The pictures live in a static library, so the linker would drop them
    // unless something refers to them.
    Q_INIT_RESOURCE(quarvel_windows_images);
}

namespace {

constexpr QColor WatermarkTextColor(0x80, 0x80, 0x80);
constexpr int WatermarkTextGap = 10;
constexpr int WatermarkPointSize = 8;

QString Source(const char *name)
{
    return QStringLiteral(":/windows/images/") + QLatin1String(name) + QStringLiteral(".svg");
}

// The lists are built once, so their renderings are cached for the whole run;
// they go with the application object, before the GUI is gone.
struct TImages
{
    TImageList Main { QSize(16, 16), { Source("led"), Source("bin"), Source("previous"), Source("next") } };
    TImageList Warnings { QSize(48, 48),
        { Source("current-low"), Source("current-high"), Source("temp-low"), Source("temp-high"),
            Source("not-a-number") } };
    TImageList Watermark { QSize(22, 14), { Source("watermark") } };
    std::optional<QIcon> Icon;
};

TImages *ImagesInstance = nullptr;

TImages &Images()
{
    if (!ImagesInstance) {
        InitMainFormResources();
        ImagesInstance = new TImages;
        qAddPostRoutine([] {
            delete ImagesInstance;
            ImagesInstance = nullptr;
        });
    }
    return *ImagesInstance;
}

} // namespace

TImageList MainFormImageList()
{
    return Images().Main;
}

TImageList WarningImageList()
{
    return Images().Warnings;
}

TImageList WatermarkImageList()
{
    return Images().Watermark;
}

QIcon ProgramIcon()
{
    TImages &images = Images();
    if (!images.Icon) {
        // The smallest sizes have a picture of their own, drawn on the 16-pixel grid.
        images.Icon = TImageList::MultiSizeIcon({ { TImageList(QSize(16, 16), { Source("quarvel-16") }), 0 },
            { TImageList(QSize(48, 48), { Source("quarvel") }), 0 } });
    }
    return *images.Icon;
}

QString WebSiteName()
{
    return ProgramWebSiteName();
}

void DrawWatermark(QPainter &canvas, const QRect &area)
{
    const TImageList &image = Images().Watermark;
    const int y = area.bottom() + 1 - image.Height();
    image.Draw(canvas, area.left(), y, 0);

    canvas.save();
    QFont font = canvas.font();
    font.setPointSize(WatermarkPointSize);
    canvas.setFont(font);
    canvas.setPen(WatermarkTextColor);
    canvas.setBackgroundMode(Qt::TransparentMode);
    const int x = area.left() + image.Width() + WatermarkTextGap;
    // Centred on the image, whatever the font's height.
    canvas.drawText(QRect(x, y, qMax(0, area.right() + 1 - x), image.Height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, WebSiteName());
    canvas.restore();
}
