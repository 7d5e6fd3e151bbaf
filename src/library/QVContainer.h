#pragma once

// The program's single entry to its reference data: the data container, opened
// once, the LED library read from it, curve files by name, LED pictures and
// tag images (each decoded once and kept), blended drawing of those pictures
// and the layout of a row of tag images.
//
// Everything here is process-wide, read-only once built, lives until the end
// of the program and is used from the interface thread only (no locking).

#include "library/FileContainer.h"
#include "library/QuarvelLibrary.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QBuffer;
class QPainter;
class TSplineApprox;

// The program's data container: read-only, nothing added.
class TQuarvelDataContainer : public TMemoryDataContainerReadOnly
{
public:
    using TMemoryDataContainerReadOnly::TMemoryDataContainerReadOnly;
};

// The one container of the process; null until OpenDataContainer.
extern TQuarvelDataContainer *GlobalContainer;

// Raised when there is no data file (or it holds no library); the message
// begins with it.
inline constexpr char16_t NoDataContainerMessage[] = u"no Container and no TQuarvelLibrary initialized";

// Opens GlobalContainer (cells first, then loose files beside it) and, when
// GlobalLibrary does not exist yet, builds it from the container's
// "bins.xml". Does nothing once the container is open. An empty path means
// the usual places: "Data.container" as app/DataSearch.h finds it (beside the
// program, the user's copy, then an installation's). A missing file raises
// NoDataContainerMessage followed by the places searched, and opens nothing;
// so does, with a message in the user's words saying what is wrong, a folder
// in place of the file, an empty file, and (while no library exists) a
// container without "bins.xml" or whose library names no LED at all. Errors
// of the container and of loading the library propagate (a library that
// failed to load stays as far as it got).
void OpenDataContainer(const QString &containerPath = QString());

// Reads the data file of the usual place ahead of the first open, at a moment
// chosen by the caller (start-up reads it while it waits for the font
// configuration anyway), and keeps it without publishing anything. The next
// OpenDataContainer of that file, unchanged since, takes what was read; in
// every other case, and when the read failed, that open reads the file itself
// and raises its error as always. Does nothing when the container is open,
// when something read ahead is kept, or when there is no usual place or no
// file there.
void PreloadDataContainer();

// Reads the curve file of that name from the container into `curve`. An empty
// name leaves `curve` alone and gives false. Otherwise the old curve is
// released first; a missing or empty file leaves it absent and gives false.
// An unreadable curve file raises the curve loader's error with
// " (file:" + name + ")" appended, `curve` left absent.
bool LoadCurve(std::unique_ptr<TSplineApprox> &curve, const QString &fileName);

// ---- LED pictures ---------------------------------------------------------------

struct TLEDBitmapsCacheItem
{
    QString Key; // the LED's Id
    QString PictureName; // the picture file used (8-bit text)
    QByteArray Data; // the picture file's bytes
    QImage Bitmap; // the decoded picture; null when there is none
};

// The cached picture of the LED with that name, synonym or Id (the last LED
// in library order carrying the name decides); made on the first request for
// each LED, even when it has no picture. Null when no LED has that Id. A
// picture that cannot be decoded raises the decoder's error on the first
// request and is an empty picture from then on.
const TLEDBitmapsCacheItem *GetLEDPicture(const QString &name);
// Draws the LED's picture, blended, with its top-left corner at (x, y);
// nothing when it has none.
void DrawLEDPicture(const QString &name, QPainter &canvas, int x, int y);

// ---- Tag images -----------------------------------------------------------------

// The tag's image file "Tags\" + Image + ".png", or nothing (emptied) when the
// tag names no image or has none.
void GetTagImageData(int tagIndex, QByteArray &data);
// The tag's image, decoded as PNG on first use with its transparency; null
// for a tag without an image (or an index out of range). An image that
// cannot be decoded raises on first use and is null from then on.
const QImage &GetTagBitmap(int tagIndex);
int TagImageWidth(int tagIndex);
int TagImageHeight(int tagIndex);
// Draws the tag's image at (x, y) with an overall opacity of alpha (0..255),
// blended, and advances x by its width.
void DrawTagImage(int tagIndex, QPainter &canvas, int alpha, int y, int &x);

struct TTagLayoutItem
{
    int32_t TagIndex = 0;
    int32_t X = 0; // top-left corner in the target's coordinates
    int32_t Y = 0;
    int32_t Width = 0; // of the tag image
    int32_t Height = 0;
    const QImage *Bitmap = nullptr; // the cached tag image, not owned
};
using TTagsLayout = std::vector<TTagLayoutItem>;

// Places the LED's tag images (implied tags left out, the last tag first) in
// the rectangle: in columns as high as the rectangle allows, each as wide as
// the widest image, the first column centred vertically. Bottom is the first
// row below the rectangle (rect.y() + rect.height()). When no image has any
// height the images stay in one row.
void LayoutTagImages(const std::vector<TLedTag> &tags, const QRect &rect, TTagsLayout &layout);

// ---- Drawing --------------------------------------------------------------------

// Composes the picture over what the canvas shows, through its alpha, with
// its top-left corner at (x, y); the canvas's opacity applies too.
void DrawBlended(const QImage &bitmap, QPainter &canvas, int x, int y);

// Tests only: forgets the container, the library and both picture caches, so
// that the next OpenDataContainer starts afresh.
void ResetGlobalDataForTesting();
