/*
 * Loads and saves pictures as QImage and supplies the shared helpers that the format codecs use
 * for errors, size limits, allocation and resolution. Loading picks the format from the argument,
 * else from the file's extension, else from the stream's first bytes. Decode reads the rest of the
 * stream into memory under a size cap, hands it to one decoder, and rewinds the stream if that
 * fails. The result is either composed over white into RGB32 or kept with premultiplied alpha.
 * Saving adapts the pixels to what the target format keeps, encodes the whole file, and then
 * writes it to a stream or replaces the file in one step.
 */
#include "library/BitmapLoader.h"

#include "app/FileStreamW.h"
#include "app/PathUtils.h"
#include "library/BitmapCodecs.h"

#include <QIODevice>
#include <QSaveFile>

#include <cmath>

namespace BitmapCodecs {

void RaiseInvalid(const char *format, const QString &reason)
{
    // For example, format "PNG" with reason "bad header" gives "Invalid PNG picture: bad header".
    throw EInvalidGraphic(QStringLiteral("Invalid %1 picture: %2").arg(QLatin1StringView(format), reason));
}

const char *BitmapSizeProblem(int64_t width, int64_t height)
{
    // Zero or negative sides are checked first. The product is evaluated only when both sides are
    // within MaxBitmapSide, because the condition short-circuits.
    if (width <= 0 || height <= 0)
        return "the picture has no size";
    if (width > MaxBitmapSide || height > MaxBitmapSide || width * height > MaxBitmapPixels)
        return "the picture is too large";
    // A null pointer means the size is allowed.
    return nullptr;
}

void CheckBitmapSize(int64_t width, int64_t height, const char *format)
{
    if (const char *problem = BitmapSizeProblem(width, height))
        RaiseInvalid(format, QString::fromLatin1(problem) + QStringLiteral(" (%1 x %2)").arg(width).arg(height));
}

QImage NewBitmap(int width, int height, QImage::Format format, const char *formatName)
{
    // Checked before allocating, so an oversized request raises without trying to allocate.
    CheckBitmapSize(width, height, formatName);
    QImage image(width, height, format);
    // A QImage that cannot get its memory comes back null.
    if (image.isNull())
        RaiseInvalid(formatName, QStringLiteral("not enough memory for %1 x %2 pixels").arg(width).arg(height));
    return image;
}

void SetResolution(QImage &image, double dotsPerMetreX, double dotsPerMetreY)
{
    // Between about 2.5 and 250000 dpi; anything else is noise in the file.
    auto plausible = [](double dpm) { return std::isfinite(dpm) && dpm >= 100 && dpm <= 1e7; };
    // Both axes must pass; otherwise the image keeps the resolution it already had.
    if (plausible(dotsPerMetreX) && plausible(dotsPerMetreY)) {
        image.setDotsPerMeterX(int(std::lround(dotsPerMetreX)));
        image.setDotsPerMeterY(int(std::lround(dotsPerMetreY)));
    }
}

} // namespace BitmapCodecs

using namespace BitmapCodecs;

namespace {

const char *const UnknownSaveFormat = "Saving to UNKNOWN format not implemented";

TImageFormat Normalised(TImageFormat format)
{
    // Values ordered after ifGIF become ifUnknown; all others pass unchanged.
    return format <= ifGIF ? format : ifUnknown;
}

// Composes a picture with alpha over white: premultiplied colour plus the
// white that shows through.
QImage ComposedOverWhite(const QImage &image)
{
    // Without alpha nothing needs composing; only the pixel format is brought to RGB32.
    if (!image.hasAlphaChannel())
        return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // With premultiplied channels, each channel plus 255 minus alpha never exceeds 255. For
    // example, alpha 128 and premultiplied red 100 give 100 + 127 = 227.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_RGB32);
    if (result.isNull())
        throw EInvalidGraphic(QStringLiteral("Not enough memory for the picture"));
    // A newly built QImage has default resolution, so the source's resolution is copied over.
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            const int white = 255 - qAlpha(p);
            out[x] = qRgb(qRed(p) + white, qGreen(p) + white, qBlue(p) + white);
        }
    }
    return result;
}

bool HasTranslucentPixels(const QImage &image)
{
    // An image format without alpha is opaque by definition.
    if (!image.hasAlphaChannel())
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

// The picture as the encoders take it: Format_ARGB32 when some pixel is not
// opaque and the target keeps alpha, else Format_RGB32 (composed over white).
QImage PixelsForSaving(const QImage &bitmap, bool keepAlpha)
{
    if (keepAlpha && HasTranslucentPixels(bitmap))
        return bitmap.convertToFormat(QImage::Format_ARGB32);
    return ComposedOverWhite(bitmap);
}

QByteArray Encode(const QImage &bitmap, TImageFormat format)
{
    format = Normalised(format);
    if (format == ifUnknown)
        throw EInvalidGraphic(QString::fromLatin1(UnknownSaveFormat));
    if (bitmap.isNull())
        throw EInvalidGraphic(QStringLiteral("Cannot save an empty picture"));
    switch (format) {
    case ifBMP:
        // BMP and JPEG never keep alpha, so translucent pixels are composed over white for them.
        return EncodeBmp(PixelsForSaving(bitmap, false));
    case ifJPEG:
        // JPEG is always encoded at quality 90.
        return EncodeJpeg(PixelsForSaving(bitmap, false), 90);
    case ifPNG:
        return EncodePng(PixelsForSaving(bitmap, true));
    default:
        // After the ifUnknown check above, only GIF reaches this branch.
        return EncodeGif(PixelsForSaving(bitmap, true));
    }
}

// The rest of the stream, refusing more than a picture may hold.
QByteArray ReadRest(QIODevice &stream)
{
    if (!stream.isReadable())
        throw EInvalidGraphic(QStringLiteral("The picture stream cannot be read"));
    QByteArray data;
    if (stream.isSequential()) {
        // One byte over the limit is requested, so an oversized sequential stream is caught by the
        // size check below.
        data = stream.read(MaxPictureFileSize + 1);
    } else {
        const qint64 rest = stream.size() - stream.pos();
        // A seekable stream is rejected before anything is read. A short read raises with the
        // device's error text, and a rest of 0 gives empty data.
        if (rest > MaxPictureFileSize)
            throw EInvalidGraphic(QStringLiteral("The picture file is too large"));
        if (rest > 0 && (data = stream.read(rest)).size() != rest)
            throw EInvalidGraphic(QStringLiteral("Cannot read the picture: %1").arg(stream.errorString()));
    }
    if (data.size() > MaxPictureFileSize)
        throw EInvalidGraphic(QStringLiteral("The picture file is too large"));
    return data;
}

QImage Decode(QIODevice &stream, TImageFormat format)
{
    format = Normalised(format);
    if (format == ifUnknown)
        format = DetectImageFormat(stream);
    const qint64 start = stream.pos();
    try {
        const QByteArray data = ReadRest(stream);
        switch (format) {
        case ifJPEG:
            return DecodeJpeg(data);
        case ifPNG:
            return DecodePng(data);
        case ifGIF:
            return DecodeGif(data);
        default:
            // BMP, and any format detection could not identify, goes to the BMP decoder.
            return DecodeBmp(data);
        }
    } catch (...) {
        // On any failure a seekable stream goes back to where decoding began, so the caller can
        // read it again. The exception passes on unchanged.
        if (!stream.isSequential())
            stream.seek(start);
        throw;
    }
}

} // namespace

const QList<TFormatInfo> &ImageFormats()
{
    // JPEG appears twice so that both "jpg" and "jpeg" match; lookups take the first entry that
    // matches.
    static const QList<TFormatInfo> formats {
        { ifBMP, QStringLiteral("BMP"), QStringLiteral("bmp") },
        { ifJPEG, QStringLiteral("JPG"), QStringLiteral("jpg") },
        { ifJPEG, QStringLiteral("JPEG"), QStringLiteral("jpeg") },
        { ifPNG, QStringLiteral("PNG"), QStringLiteral("png") },
        { ifGIF, QStringLiteral("GIF"), QStringLiteral("gif") },
    };
    return formats;
}

TImageFormat DetectImageFormat(QIODevice &stream)
{
    const QByteArray b = stream.peek(8);
    if (b.startsWith("BM"))
        return ifBMP;
    if (b.startsWith("\xFF\xD8\xFF"))
        return ifJPEG;
    // The PNG signature is compared in full, so a stream shorter than 8 bytes is never taken as
    // PNG.
    if (b == QByteArrayView("\x89PNG\r\n\x1A\n", 8))
        return ifPNG;
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return ifGIF;
    return ifUnknown;
}

TImageFormat ImageFormatByExtension(const QString &fileName)
{
    QString extension = fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot that comes before the last \, / or : lies in a folder name or drive. For example,
    // "C:\pics.v2\chart" gives an empty extension. With no dot at all, the whole name is compared,
    // so a bare name "gif" counts as GIF.
    if (dot >= 0) {
        qsizetype separator = -1;
        for (QChar c : { QChar(u'\\'), QChar(u'/'), QChar(u':') })
            separator = std::max(separator, fileName.lastIndexOf(c));
        extension = dot > separator ? fileName.mid(dot + 1) : QString();
    }
    for (const TFormatInfo &info : ImageFormats())
        if (info.Format != ifUnknown && extension.compare(info.Extension, Qt::CaseInsensitive) == 0)
            return info.Format;
    return ifUnknown;
}

void LoadBitmapFromStream(QImage &bitmap, QIODevice &stream, TImageFormat format)
{
    // The result is always Format_RGB32, with any transparency composed over white.
    bitmap = ComposedOverWhite(Decode(stream, format));
}

void LoadBitmap32FromStream(QImage &bitmap, QIODevice &stream, TImageFormat format)
{
    QImage image = Decode(stream, format);
    // Alpha is kept but premultiplied; opaque pictures stay as decoded.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    bitmap = std::move(image);
}

void LoadBitmapFromFile(QImage &bitmap, const QString &fileName, TImageFormat format)
{
    // An explicit format wins. Otherwise the extension decides, and if the extension is unknown
    // too, Decode detects the format from the bytes.
    if (Normalised(format) == ifUnknown)
        format = ImageFormatByExtension(fileName);
    TFileStreamW stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadBitmapFromStream(bitmap, stream, format);
}

bool IsBlendedBitmap(const QImage &bitmap)
{
    // True for any image format with alpha, even when every pixel is opaque.
    return bitmap.hasAlphaChannel();
}

void SaveBitmapToStream(const QImage &bitmap, QIODevice &stream, TImageFormat format)
{
    // Encoding finishes before anything is written, so a picture that fails to encode leaves the
    // stream untouched.
    const QByteArray data = Encode(bitmap, format);
    if (stream.write(data) != data.size())
        throw Exception(QStringLiteral("Stream write error: %1").arg(stream.errorString()));
}

void SaveBitmapToFile(const QImage &bitmap, const QString &fileName, TImageFormat format)
{
    if (format == ifUnknown)
        format = ImageFormatByExtension(fileName);
    // Encoded before the file is opened, so an encoding failure never touches the target.
    const QByteArray data = Encode(bitmap, format);

    // Written beside the target and renamed over it, so a failure midway
    // leaves the old file as it was.
    QString path = ExpandFileNameW(fileName);
    // Backslashes become forward slashes before the path goes to QSaveFile.
    path.replace(u'\\', u'/');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}
