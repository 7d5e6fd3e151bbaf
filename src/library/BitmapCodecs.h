#pragma once

// The format codecs behind BitmapLoader; not for use outside it.
//
// Decoders take the whole file in memory and give Format_RGB32, or
// Format_ARGB32 (straight alpha) for a PNG with transparency. Encoders take
// Format_RGB32, or Format_ARGB32 where the format keeps alpha, and give the
// whole file. Both raise EInvalidGraphic.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <cstdint>

namespace BitmapCodecs {

QImage DecodeBmp(QByteArrayView data);
QImage DecodePng(QByteArrayView data);
QImage DecodeJpeg(QByteArrayView data);
QImage DecodeGif(QByteArrayView data);

QByteArray EncodeBmp(const QImage &image);
QByteArray EncodePng(const QImage &image);
QByteArray EncodeJpeg(const QImage &image, int quality);
QByteArray EncodeGif(const QImage &image);

// Raises "Invalid <format> picture: <reason>".
[[noreturn]] void RaiseInvalid(const char *format, const QString &reason);

// Raises unless width x height is a picture the decoders may allocate.
void CheckBitmapSize(int64_t width, int64_t height, const char *format);
// The same as a message for C decoders that must not throw: empty when allowed.
const char *BitmapSizeProblem(int64_t width, int64_t height);

// A new Format_RGB32 or Format_ARGB32 image; raises when memory runs out.
QImage NewBitmap(int width, int height, QImage::Format format, const char *formatName);

// Resolution in dots per metre, kept only when it is plausible.
void SetResolution(QImage &image, double dotsPerMetreX, double dotsPerMetreY);

} // namespace BitmapCodecs
