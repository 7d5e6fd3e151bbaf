#include "library/QVContainer.h"

#include "app/AppUtils.h"
#include "app/DataSearch.h"
#include "app/Exceptions.h"
#include "app/WideSysUtils.h"
#include "library/BitmapLoader.h"
#include "library/XMLSimpleParse.h"
#include "model/SplineFab.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <optional>

TQuarvelDataContainer *GlobalContainer = nullptr;

namespace {

// Cells first, then a loose file next to the container file: a file dropped
// beside the container overrides nothing but fills what the container lacks.
constexpr uint8_t ContainerThenLooseFiles = 2;

std::unique_ptr<TQuarvelDataContainer> gOwnedContainer;

// Both picture caches; built on first use, never pruned.
struct TPictureCaches
{
    std::vector<std::unique_ptr<TLEDBitmapsCacheItem>> Items;
    QHash<QString, const TLEDBitmapsCacheItem *> FirstByKey;
    // The library's LEDs by their exact Id, built once the library exists.
    const TQuarvelLibrary *IndexedLibrary = nullptr;
    QHash<QString, std::vector<const TLedData *>> LedsById;
    // One slot per tag of the library; null until the tag is first asked for.
    std::vector<std::unique_ptr<QImage>> Tags;
};

std::unique_ptr<TPictureCaches> gCaches;

TPictureCaches &Caches()
{
    if (!gCaches)
        gCaches = std::make_unique<TPictureCaches>();
    return *gCaches;
}

const std::vector<const TLedData *> *LedsWithId(const QString &id)
{
    TPictureCaches &caches = Caches();
    if (caches.IndexedLibrary != GlobalLibrary) {
        caches.LedsById.clear();
        caches.IndexedLibrary = GlobalLibrary;
        if (GlobalLibrary)
            for (const TLedData &led : GlobalLibrary->LedLibrary.Leds)
                caches.LedsById[led.Id].push_back(&led);
    }
    const auto it = caches.LedsById.constFind(id);
    return it == caches.LedsById.constEnd() ? nullptr : &*it;
}

QString ContainerPathOrDefault(const QString &containerPath)
{
    if (!containerPath.isEmpty())
        return QFileInfo(containerPath).absoluteFilePath();
    // Without the application object there are no folder rules, hence no data file.
    if (!MyApp || !MyApp->Files)
        throw Exception(QString::fromUtf16(NoDataContainerMessage));
    const QString name = QStringLiteral("Data.container");
    const QString found = FindDataFile(*MyApp->Files, name);
    if (!found.isEmpty())
        return found;
    // A folder of that name beside the program is no data file, but worth
    // naming when there is no file at all.
    const QString local = MyApp->Files->ExeFolderFile(name, QStringLiteral("Data"), true);
    if (DirectoryExistsW(local))
        return local;
    throw Exception(QString::fromUtf16(NoDataContainerMessage) + QStringLiteral(" (searched: ")
        + DataFileCandidates(*MyApp->Files, name).join(QStringLiteral(", ")) + u')');
}

// The data file as it is found, or what is wrong with it, in the words the
// user reads.
[[noreturn]] void RaiseNoDataFile(const QString &path)
{
    if (DirectoryExistsW(path))
        throw Exception(QCoreApplication::translate("QVContainer", "Файл данных \"%1\" - папка, а не файл").arg(path));
    throw Exception(QString::fromUtf16(NoDataContainerMessage));
}

QString EmptyDataFileMessage(const QString &path)
{
    return QCoreApplication::translate("QVContainer", "Файл данных \"%1\" пуст").arg(path);
}

QString NoLibraryMessage(const QString &path)
{
    return QCoreApplication::translate("QVContainer", "В файле данных \"%1\" нет библиотеки СИД (bins.xml)").arg(path);
}

QString NoLedsMessage(const QString &path)
{
    return QCoreApplication::translate("QVContainer", "Библиотека СИД в файле данных \"%1\" повреждена: в ней нет ни одного СИД").arg(path);
}

// What was read ahead of OpenDataContainer: both parts, or nothing when
// anything failed (the open then reads the file again and raises the error).
struct TPreloaded
{
    QString Path;
    std::unique_ptr<TQuarvelDataContainer> Container;
    std::unique_ptr<TQuarvelLibrary> Library;
    // The file as it was read: a file changed since then is read again.
    QFileInfo State;
};

std::optional<TPreloaded> gPreloaded;

bool SameFileState(const QFileInfo &before, const QString &path)
{
    const QFileInfo now(path);
    return now.exists() && now.size() == before.size() && now.lastModified() == before.lastModified();
}

TPreloaded ReadAhead(const QString &path)
{
    TPreloaded result;
    result.State = QFileInfo(path);
    result.State.stat(); // now, before the read
    try {
        auto container = std::make_unique<TQuarvelDataContainer>(path);
        container->SetAccessMode(ContainerThenLooseFiles);
        QByteArray bytes;
        if (!container->GetCellData(QStringLiteral("bins.xml"), bytes))
            return {};
        TXMLDoc doc;
        doc.LoadFromBytes(bytes);
        if (!TQuarvelLibrary::DescribesLeds(doc))
            return {};
        auto library = std::make_unique<TQuarvelLibrary>();
        library->Load(doc);
        result.Path = path;
        result.Container = std::move(container);
        result.Library = std::move(library);
    } catch (...) {
        // Read again by the open, which raises the error where it can be shown.
        return {};
    }
    return result;
}

// What was read ahead from that file, unchanged since; empty otherwise. Taken
// once: a later open reads afresh.
TPreloaded TakePreloaded(const QString &path)
{
    if (!gPreloaded)
        return {};
    TPreloaded preloaded = std::move(*gPreloaded);
    gPreloaded.reset();
    if (preloaded.Path != path || !SameFileState(preloaded.State, path))
        return {};
    return preloaded;
}

} // namespace

void OpenDataContainer(const QString &containerPath)
{
    if (GlobalContainer)
        return;
    const QString path = ContainerPathOrDefault(containerPath);
    if (TPreloaded preloaded = TakePreloaded(path); preloaded.Container) {
        gOwnedContainer = std::move(preloaded.Container);
        GlobalContainer = gOwnedContainer.get();
        AdoptGlobalLibrary(std::move(preloaded.Library));
        return;
    }
    if (!FileExistsW(path))
        RaiseNoDataFile(path);

    auto container = std::make_unique<TQuarvelDataContainer>(path);
    container->SetAccessMode(ContainerThenLooseFiles);
    if (container->Image().isEmpty())
        throw Exception(EmptyDataFileMessage(path));
    // A container without a library, or with one that names no LED (a file
    // cut after the library's first lines), would pass for a library of no
    // LEDs: refused before anything is kept.
    QByteArray library;
    TXMLDoc doc;
    if (!GlobalLibrary) {
        if (!container->GetCellData(QStringLiteral("bins.xml"), library))
            throw Exception(NoLibraryMessage(path));
        doc.LoadFromBytes(library);
        if (!TQuarvelLibrary::DescribesLeds(doc))
            throw Exception(NoLedsMessage(path));
    }

    gOwnedContainer = std::move(container);
    GlobalContainer = gOwnedContainer.get();
    if (!GlobalLibrary)
        CreateGlobalLibrary(doc);
}

void PreloadDataContainer()
{
    if (GlobalContainer || gPreloaded)
        return;
    QString path;
    try {
        path = ContainerPathOrDefault(QString());
    } catch (const Exception &) {
        return;
    }
    if (FileExistsW(path))
        gPreloaded = ReadAhead(path);
}

bool LoadCurve(std::unique_ptr<TSplineApprox> &curve, const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    curve.reset();
    if (!GlobalContainer)
        return false;
    QBuffer stream;
    GlobalContainer->GetCellData(fileName, stream);
    if (stream.size() == 0)
        return false;
    try {
        curve = SplineFabric::LoadFromStream(stream);
    } catch (Exception &e) {
        e.SetMessage(e.Message() + QStringLiteral(" (file:") + fileName + u')');
        throw;
    }
    if (!curve)
        return false;
    curve->SetFileName(fileName);
    return true;
}

// ---- LED pictures ---------------------------------------------------------------

const TLEDBitmapsCacheItem *GetLEDPicture(const QString &name)
{
    QString key = name;
    if (GlobalLibrary)
        if (const TLedData *led = GlobalLibrary->FindLED(name))
            key = led->Id;

    TPictureCaches &caches = Caches();
    if (const auto it = caches.FirstByKey.constFind(key); it != caches.FirstByKey.constEnd())
        return *it;

    const std::vector<const TLedData *> *leds = LedsWithId(key);
    if (!leds)
        return nullptr;
    const TLEDBitmapsCacheItem *result = nullptr;
    for (const TLedData *led : *leds) {
        auto item = std::make_unique<TLEDBitmapsCacheItem>();
        item->Key = led->Id;
        item->PictureName = led->PngPicture.isEmpty() ? led->Picture : led->PngPicture;
        if (!item->PictureName.isEmpty() && GlobalContainer)
            GlobalContainer->GetCellData(item->PictureName, item->Data);
        // Cached before decoding: a picture that cannot be decoded is reported
        // once and then stays empty, rather than failing on every repaint.
        TLEDBitmapsCacheItem *made = item.get();
        caches.Items.push_back(std::move(item));
        caches.FirstByKey.insert(made->Key, made);
        result = made;
        if (!made->Data.isEmpty()) {
            QBuffer stream(&made->Data);
            stream.open(QIODevice::ReadOnly);
            LoadBitmap32FromStream(made->Bitmap, stream, ifUnknown);
        }
    }
    return result;
}

void DrawLEDPicture(const QString &name, QPainter &canvas, int x, int y)
{
    const TLEDBitmapsCacheItem *item = GetLEDPicture(name);
    if (item && item->Bitmap.width() > 0 && item->Bitmap.height() > 0)
        DrawBlended(item->Bitmap, canvas, x, y);
}

// ---- Tag images -----------------------------------------------------------------

void GetTagImageData(int tagIndex, QByteArray &data)
{
    data.clear();
    if (!GlobalLibrary || !GlobalContainer || tagIndex < 0
        || size_t(tagIndex) >= GlobalLibrary->TagsLibrary.Tags.size())
        return;
    const QString &image = GlobalLibrary->TagsLibrary.Tags[size_t(tagIndex)].Image;
    if (!image.isEmpty())
        GlobalContainer->GetCellData(QStringLiteral("Tags\\") + image + QStringLiteral(".png"), data);
}

const QImage &GetTagBitmap(int tagIndex)
{
    static const QImage none;
    if (!GlobalLibrary || tagIndex < 0 || size_t(tagIndex) >= GlobalLibrary->TagsLibrary.Tags.size())
        return none;
    std::vector<std::unique_ptr<QImage>> &images = Caches().Tags;
    if (images.size() < GlobalLibrary->TagsLibrary.Tags.size())
        images.resize(GlobalLibrary->TagsLibrary.Tags.size());
    std::unique_ptr<QImage> &slot = images[size_t(tagIndex)];
    if (!slot) {
        // Filled before decoding, so a broken image is reported once.
        slot = std::make_unique<QImage>();
        QByteArray data;
        GetTagImageData(tagIndex, data);
        if (!data.isEmpty()) {
            QBuffer stream(&data);
            stream.open(QIODevice::ReadOnly);
            LoadBitmap32FromStream(*slot, stream, ifPNG);
        }
    }
    return *slot;
}

int TagImageWidth(int tagIndex)
{
    return GetTagBitmap(tagIndex).width();
}

int TagImageHeight(int tagIndex)
{
    return GetTagBitmap(tagIndex).height();
}

void DrawTagImage(int tagIndex, QPainter &canvas, int alpha, int y, int &x)
{
    const QImage &bitmap = GetTagBitmap(tagIndex);
    if (bitmap.width() > 0 && bitmap.height() > 0) {
        canvas.save();
        canvas.setOpacity(std::clamp(alpha, 0, 255) / 255.0);
        DrawBlended(bitmap, canvas, x, y);
        canvas.restore();
    }
    x += bitmap.width();
}

void LayoutTagImages(const std::vector<TLedTag> &tags, const QRect &rect, TTagsLayout &layout)
{
    layout.clear();
    const int left = rect.x();
    const int top = rect.y();
    const int bottom = rect.y() + rect.height();

    int x = left;
    int maxHeight = 0;
    int maxWidth = 0;
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        if (tag->Implied)
            continue;
        const QImage &bitmap = GetTagBitmap(tag->TagIndex);
        TTagLayoutItem item;
        item.TagIndex = tag->TagIndex;
        item.X = x;
        item.Y = top + 1;
        item.Width = bitmap.width();
        item.Height = bitmap.height();
        item.Bitmap = &bitmap;
        layout.push_back(item);
        x += item.Width;
        maxHeight = std::max(maxHeight, item.Height);
        maxWidth = std::max(maxWidth, item.Width);
    }
    if (layout.empty())
        return;

    const int room = bottom - top - 1;
    int offset = (room - int(layout.size()) * maxHeight) / 2;
    // Images of no height stay in their row: a column of them would never fill.
    if (maxHeight > 0 && room / maxHeight > 0) {
        int columnX = left;
        int y = top + 1;
        bool firstColumnFull = false;
        for (size_t i = 0; i < layout.size(); ++i) {
            layout[i].X = columnX;
            layout[i].Y = y;
            y += maxHeight;
            if (y + maxHeight >= bottom) {
                if (!firstColumnFull) {
                    offset = (room - int(i + 1) * maxHeight) / 2;
                    firstColumnFull = true;
                }
                columnX += maxWidth;
                y = top + 1;
            }
        }
    }
    for (TTagLayoutItem &item : layout)
        item.Y += offset;
}

// ---- Drawing --------------------------------------------------------------------

void DrawBlended(const QImage &bitmap, QPainter &canvas, int x, int y)
{
    if (bitmap.isNull())
        return;
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.drawImage(QPoint(x, y), bitmap);
    canvas.restore();
}

void ResetGlobalDataForTesting()
{
    gPreloaded.reset();
    gCaches.reset();
    GlobalContainer = nullptr;
    gOwnedContainer.reset();
    ResetGlobalLibraryForTesting();
}
