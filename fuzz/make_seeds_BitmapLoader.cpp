// Writes the small seed pictures of fuzz_BitmapLoader into the folder given:
// each format from our own encoders, with and without transparency, and two
// hand-made palette bitmaps (plain and RLE8) the encoder does not produce.

#include "library/BitmapLoader.h"

#include <QBuffer>
#include <QFile>

#include <cstdio>

namespace {

// Writes the seed and shows what it decodes to, so a broken seed is seen at once.
void Write(const QString &folder, const char *name, const QByteArray &data)
{
    QFile file(folder + QLatin1Char('/') + QLatin1StringView(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        std::fprintf(stderr, "cannot write %s\n", name);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    try {
        LoadBitmap32FromStream(image, buffer);
        std::printf("%s: %d x %d%s\n", name, image.width(), image.height(), IsBlendedBitmap(image) ? ", alpha" : "");
    } catch (const EInvalidGraphic &e) {
        std::printf("%s: %s\n", name, e.what());
    }
}

QByteArray Saved(const QImage &image, TImageFormat format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveBitmapToStream(image, buffer, format);
    return buffer.data();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds_BitmapLoader FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QImage opaque(5, 3, QImage::Format_RGB32);
    QImage clear(4, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            opaque.setPixel(x, y, qRgb(x * 60, y * 120, (x + y) * 30));
    for (int i = 0; i < 8; ++i)
        clear.setPixel(i % 4, i / 4, qRgba(i * 30, 255 - i * 30, 90, i * 36));

    Write(folder, "opaque.bmp", Saved(opaque, ifBMP));
    Write(folder, "opaque.jpg", Saved(opaque, ifJPEG));
    Write(folder, "opaque.png", Saved(opaque, ifPNG));
    Write(folder, "opaque.gif", Saved(opaque, ifGIF));
    Write(folder, "alpha.png", Saved(clear, ifPNG));
    Write(folder, "alpha.gif", Saved(clear, ifGIF));
    // 4 x 2, 8 bits, a three-colour palette; then the same picture in RLE8.
    const QByteArray palette("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 12);
    auto bitmap = [&](char compression, const QByteArray &pixels) {
        QByteArray header("BM", 2);
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                header.append(char(v >> (8 * i)));
        };
        put(uint32_t(66 + pixels.size()), 4), put(0, 4), put(66, 4);
        put(40, 4), put(4, 4), put(2, 4), put(1, 2), put(8, 2), put(uint32_t(compression), 4);
        put(uint32_t(pixels.size()), 4), put(2835, 4), put(2835, 4), put(3, 4), put(0, 4);
        return header + palette + pixels;
    };
    Write(folder, "palette.bmp", bitmap(0, QByteArray("\x00\x01\x02\x00\x02\x02\x01\x00", 8)));
    Write(folder, "rle8.bmp",
        bitmap(1, QByteArray("\x00\x04\x00\x01\x02\x00\x00\x00\x02\x02\x00\x02\x01\x00\x01\x01\x00\x01", 18)));
    return 0;
}
