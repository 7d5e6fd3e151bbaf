#pragma once

// Picture files: BMP, JPEG, PNG and GIF recognised by content or by file
// extension, decoded into and encoded from Qt images.
//
// Two kinds of picture come out of the loaders:
// - a plain bitmap (LoadBitmapFromStream, LoadBitmapFromFile): always
//   QImage::Format_RGB32; a PNG with transparency is composed over white, as a
//   viewer would show it;
// - a 32-bit bitmap (LoadBitmap32FromStream): a PNG with an alpha channel or a
//   transparent colour (tRNS) keeps its transparency and comes as
//   QImage::Format_ARGB32_Premultiplied, the format QPainter blends fastest;
//   every other picture is opaque and comes as Format_RGB32. IsBlendedBitmap
//   tells the two apart.
//
// The savers take any QImage. BMP and JPEG have no transparency: a picture
// with it is composed over white first. PNG keeps alpha; GIF keeps pixels of
// alpha below 128 as its transparent index.
//
// Every decoder checks sizes before it allocates and never reads past its
// input; a damaged, truncated or hostile file raises EInvalidGraphic.

#include "app/Exceptions.h"

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

class QIODevice;

enum TImageFormat : uint8_t {
    ifUnknown = 0,
    ifBMP = 1,
    ifJPEG = 2,
    ifPNG = 3,
    ifGIF = 4,
};

struct TFormatInfo
{
    TImageFormat Format;
    QString Name; // "BMP", "JPG", ...
    QString Extension; // lower case, without the dot
};

// The known formats in their order: BMP bmp, JPG jpg, JPEG jpeg, PNG png, GIF gif.
const QList<TFormatInfo> &ImageFormats();

// A picture that cannot be decoded or encoded.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
};

// Limits for decoded pictures, checked before any pixel memory is taken: the
// pixel limit is 256 MB of 32-bit pixels (Qt's own reader limit), the input
// limit 512 MB of file data.
inline constexpr int MaxBitmapSide = 32768;
inline constexpr int64_t MaxBitmapPixels = int64_t(1) << 26;
inline constexpr int64_t MaxPictureFileSize = int64_t(512) << 20;

// The format of the data at the stream's position, from its first (up to 8)
// bytes; the position is left where it was. ifUnknown when none matches.
TImageFormat DetectImageFormat(QIODevice &stream);

// The format named by the file name's extension: the part after the last "."
// that follows the last separator ("\", "/" or ":"); a name without any "." is
// the extension itself ("png"). Case does not count. ifUnknown when none matches.
TImageFormat ImageFormatByExtension(const QString &fileName);

// Decodes the picture that fills the stream from its position to its end; the
// position ends there, or stays where it was when decoding fails. ifUnknown
// finds the format from the content; unknown content is tried as BMP. The
// bitmap is replaced only on success.
void LoadBitmapFromStream(QImage &bitmap, QIODevice &stream, TImageFormat format = ifUnknown);
void LoadBitmap32FromStream(QImage &bitmap, QIODevice &stream, TImageFormat format = ifUnknown);
// ifUnknown: the extension decides, and when it names no format, the content.
void LoadBitmapFromFile(QImage &bitmap, const QString &fileName, TImageFormat format = ifUnknown);

// True for a picture that must be drawn blended (it carries alpha).
bool IsBlendedBitmap(const QImage &bitmap);

// Encodes the whole picture first, so a failure writes nothing. BMP is written
// as 24 bits, JPEG with quality 90. ifUnknown (and, for a file, a name whose
// extension names no format) raises "Saving to UNKNOWN format not implemented"
// before anything is created. The file is replaced whole or not at all.
void SaveBitmapToStream(const QImage &bitmap, QIODevice &stream, TImageFormat format);
void SaveBitmapToFile(const QImage &bitmap, const QString &fileName, TImageFormat format = ifUnknown);
