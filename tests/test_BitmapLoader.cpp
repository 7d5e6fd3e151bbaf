/*
 * Tests the bitmap loader and saver across BMP, JPEG, PNG and GIF: format detection by content and
 * by extension, round trips through streams and files, transparency, many BMP layouts, GIF and
 * JPEG variants, and the errors raised for truncated, oversized and malformed files. Pictures are
 * built in memory, saved with SaveBitmapToStream and read back through Load, which picks the plain
 * or the 32-bit loader. Files the saver would never produce come from BmpFile, PngFile, JpegFile
 * and an inline GIF writer, all written with the codec libraries or by hand. Patched alters single
 * header fields to reach each error message.
 */
#include "library/BitmapLoader.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QList>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <optional>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace {

// --- Pictures and helpers ---

// At most 200 colours spread over the whole cube, so GIF keeps them exactly.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // i runs over 0..199, and blue alone (255 - i) differs for each i, so the picture
            // holds at most 200 distinct colours at any size. The 7 and 13 steps give neighbouring
            // pixels different colours.
            const int i = (x * 7 + y * 13) % 200;
            image.setPixel(x, y, qRgb(i * 37 % 256, i * 91 % 256, 255 - i));
        }
    return image;
}

// Smooth, with thousands of colours: for JPEG and GIF quantisation.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Red follows x and green follows y across the full 0..255 range; max(1, ...) keeps a width or
    // height of 1 from dividing by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 128));
    return image;
}

// Returns the bytes written to an in-memory buffer; any exception from the saver passes through to
// the caller.
QByteArray Save(const QImage &image, TImageFormat format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveBitmapToStream(image, buffer, format);
    return buffer.data();
}

// bitmap32 selects LoadBitmap32FromStream, which the tests expect to keep PNG alpha as
// premultiplied ARGB, while the plain loader composes transparency over white. ifUnknown leaves
// the choice of format to detection.
QImage Load(const QByteArray &data, bool bitmap32 = false, TImageFormat format = ifUnknown)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    if (bitmap32)
        LoadBitmap32FromStream(image, buffer, format);
    else
        LoadBitmapFromStream(image, buffer, format);
    return image;
}

// The message of the EInvalidGraphic the load raises; fails the test when
// it raises nothing or something else.
QString LoadError(const QByteArray &data, TImageFormat format = ifUnknown)
{
    // Always uses the 32-bit loader. A load that succeeds records a failure and returns an empty
    // string, which the callers' checks then also reject.
    try {
        Load(data, true, format);
    } catch (const EInvalidGraphic &e) {
        return e.Message();
    }
    ADD_FAILURE() << "no EInvalidGraphic";
    return {};
}

int MaxChannelDifference(const QImage &a, const QImage &b)
{
    // A size mismatch fails the test, but the loops still run over the common area, so the
    // returned difference stays meaningful.
    EXPECT_EQ(a.size(), b.size());
    int result = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha is compared too, so a difference in transparency alone raises the result.
            result = std::max({ result, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    return result;
}

// Raw 32-bit words, top row first.
std::vector<QRgb> Pixels(const QImage &image)
{
    std::vector<QRgb> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.push_back(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
    return result;
}

// Appends the lowest bytes of value, least significant first: value 0x1234 with 2 bytes appends
// 0x34, then 0x12.
void PutLe(QByteArray &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i) & 0xFF));
}

// A bitmap file: file header, an info header of headerSize bytes (12 for the
// OS/2 core header), masks, palette and pixel bytes as given.
QByteArray BmpFile(int headerSize, int32_t width, int32_t height, int bits, uint32_t compression,
    const QList<QRgb> &palette, const QByteArray &pixels, const QList<uint32_t> &masks = {}, uint32_t colorsUsed = 0)
{
    QByteArray header;
    // The 12-byte core header stores width and height in two bytes each and has no compression or
    // colour-count fields.
    if (headerSize == 12) {
        PutLe(header, 12, 4), PutLe(header, uint32_t(width), 2), PutLe(header, uint32_t(height), 2);
        PutLe(header, 1, 2), PutLe(header, uint32_t(bits), 2);
    } else {
        PutLe(header, uint32_t(headerSize), 4), PutLe(header, uint32_t(width), 4), PutLe(header, uint32_t(height), 4);
        PutLe(header, 1, 2), PutLe(header, uint32_t(bits), 2), PutLe(header, compression, 4);
        PutLe(header, uint32_t(pixels.size()), 4), PutLe(header, 3780, 4), PutLe(header, 3780, 4);
        PutLe(header, colorsUsed, 4), PutLe(header, 0, 4);
        QByteArray inHeader;
        for (uint32_t mask : masks)
            PutLe(inHeader, mask, 4);
        // A header longer than 40 bytes holds the masks inside it, padded with zeros to its
        // length: for 124, that is 84 bytes after the basic 40. A 40-byte header gets the masks
        // right after it.
        if (headerSize > 40) {
            inHeader = inHeader.leftJustified(headerSize - 40, '\0', true);
            header += inHeader;
        } else {
            header += inHeader; // after the basic header
        }
    }
    // Palette entries are stored blue, green, red, followed by a zero byte except in the core
    // header, which uses three-byte entries.
    for (QRgb c : palette) {
        header.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (headerSize != 12)
            header.append('\0');
    }
    QByteArray file("BM");
    // The file header holds the total size, four zero bytes, and the offset of the pixel bytes: 14
    // plus the info header, masks and palette.
    PutLe(file, uint32_t(14 + header.size() + pixels.size()), 4);
    PutLe(file, 0, 4);
    PutLe(file, uint32_t(14 + header.size()), 4);
    return file + header + pixels;
}

// Describes the PNG that PngFile writes. The constructor leaves Interlace off; a test switches it
// on afterwards.
struct TPngSpec
{
    TPngSpec(int colorType, int bitDepth, int width, int height, QByteArray rows = {}, QList<png_color> palette = {},
        QByteArray paletteAlpha = {}, std::optional<png_color_16> key = {})
        : ColorType(colorType)
        , BitDepth(bitDepth)
        , Width(width)
        , Height(height)
        , Rows(std::move(rows))
        , Palette(std::move(palette))
        , PaletteAlpha(std::move(paletteAlpha))
        , Key(key)
    { }
    int ColorType;
    int BitDepth;
    int Width, Height;
    QByteArray Rows; // packed rows, each png rowbytes long
    QList<png_color> Palette;
    QByteArray PaletteAlpha; // tRNS for a palette
    std::optional<png_color_16> Key; // tRNS colour for grey or RGB
    bool Interlace = false;
};

void AppendPng(png_structp png, png_bytep data, size_t size)
{
    // libpng's write callback: the io pointer is the QByteArray that PngFile passed to
    // png_set_write_fn.
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Written with libpng itself, to check our reader on files it did not write.
QByteArray PngFile(const TPngSpec &spec)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(spec.Width), png_uint_32(spec.Height), spec.BitDepth, spec.ColorType,
        spec.Interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!spec.Palette.isEmpty())
        png_set_PLTE(png, info, spec.Palette.data(), int(spec.Palette.size()));
    // A palette tRNS gives alpha to the first entries only, and later entries stay opaque. The
    // palette case relies on this for its third colour.
    if (!spec.PaletteAlpha.isEmpty())
        png_set_tRNS(png, info, reinterpret_cast<png_const_bytep>(spec.PaletteAlpha.constData()),
            int(spec.PaletteAlpha.size()), nullptr);
    // For grey or RGB, the key colour marks the pixels that are fully transparent.
    if (spec.Key)
        png_set_tRNS(png, info, nullptr, 0, &*spec.Key);
    png_write_info(png, info);
    // The row length comes from Rows and Height, so Rows must hold exactly Height rows of equal
    // length, already packed at the bit depth. png_write_image runs the interlace passes itself.
    const size_t rowBytes = size_t(spec.Rows.size() / spec.Height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.Height; ++y)
        rows.push_back(reinterpret_cast<png_bytep>(const_cast<char *>(spec.Rows.constData())) + y * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Builds a straight ARGB picture from pixels listed row by row; pixels must hold at least width *
// height entries.
QImage Argb(int width, int height, const std::vector<QRgb> &pixels)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int i = 0; i < width * height; ++i)
        image.setPixel(i % width, i / width, pixels[size_t(i)]);
    return image;
}

// The PNG or JPEG file with one field at offset replaced by big-endian bytes;
// a PNG chunk's CRC is recomputed.
QByteArray Patched(QByteArray data, qsizetype offset, const QByteArray &bytes, qsizetype crcChunk = -1)
{
    // Replacing equal lengths overwrites the bytes in place, so every later offset stays valid.
    data.replace(offset, bytes.size(), bytes);
    if (crcChunk >= 0) {
        // crcChunk is the offset of a chunk's length field. The CRC covers the four type bytes
        // plus the data and sits right after the data: for IHDR at offset 8 with length 13, it
        // covers bytes 12..28 and is written at 29.
        const uint32_t length = qFromBigEndian<uint32_t>(data.constData() + crcChunk);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData() + crcChunk + 4), length + 4);
        const uint32_t be = qToBigEndian(uint32_t(crc));
        data.replace(crcChunk + 8 + length, 4, reinterpret_cast<const char *>(&be), 4);
    }
    return data;
}

QByteArray Be16(int v)
{
    // Two bytes, high byte first: Be16(20000) gives 0x4E then 0x20.
    return QByteArray(1, char(v >> 8)) + char(v & 0xFF);
}

QByteArray Be32(uint32_t v)
{
    // Four bytes, high byte first: Be32(40000) gives 00 00 9C 40.
    return Be16(int(v >> 16)) + Be16(int(v & 0xFFFF));
}

} // namespace

// --- Format table, detection and extensions ---

TEST(BitmapLoader, FormatTableInItsOrder)
{
    QStringList rows;
    for (const TFormatInfo &info : ImageFormats())
        rows << QStringLiteral("%1 %2 %3").arg(int(info.Format)).arg(info.Name, info.Extension);
    // JPG and JPEG share format 2, so two rows map to one format. The order of the rows is part of
    // what is checked.
    EXPECT_EQ(rows, (QStringList { "1 BMP bmp", "2 JPG jpg", "2 JPEG jpeg", "3 PNG png", "4 GIF gif" }));
}

TEST(BitmapLoader, DetectsFormatFromTheFirstBytesAndKeepsThePosition)
{
    const struct
    {
        QByteArray Data;
        TImageFormat Expected;
    } cases[] = {
        { "", ifUnknown },
        { "B", ifUnknown },
        { "BM", ifBMP },
        { "BMxxxxxxxxxx", ifBMP },
        { "\xFF\xD8\xFF\xE0", ifJPEG },
        { "\xFF\xD8", ifUnknown },
        { QByteArray("\x89PNG\r\n\x1A\n", 8), ifPNG },
        { QByteArray("\x89PNG\r\n\x1A", 7), ifUnknown },
        { QByteArray("\x89PNG\r\n\x1A\x0B", 8), ifUnknown },
        { "GIF87a", ifGIF },
        { "GIF89a\x01\x00", ifGIF },
        { "GIF89", ifUnknown }, // five bytes "GIF8..." are not enough
        { "GIF88a", ifUnknown },
        { "gif89a", ifUnknown },
    };
    // Each case is read after a three-byte prefix, starting at offset 3, so detection must look
    // from the current position and then restore it. Shortened or altered signatures give
    // ifUnknown, and the match is case-sensitive.
    for (const auto &c : cases) {
        QBuffer buffer;
        buffer.setData("xyz" + c.Data);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(3);
        EXPECT_EQ(DetectImageFormat(buffer), c.Expected) << c.Data.toHex().constData();
        EXPECT_EQ(buffer.pos(), 3);
    }
}

TEST(BitmapLoader, FormatByExtension)
{
    const struct
    {
        const char *Name;
        TImageFormat Expected;
    } cases[] = {
        { "photo.JPEG", ifJPEG },
        { "photo.jpg", ifJPEG },
        { "a.tif", ifUnknown },
        { "dir.v2\\file", ifUnknown },
        { "dir.v2/file", ifUnknown },
        { "C:pic", ifUnknown },
        { "png", ifPNG },
        { "GIF", ifGIF },
        { ".bmp", ifBMP },
        { "C:\\Pictures.old\\chart.Png", ifPNG },
        { "archive.png.bak", ifUnknown },
        { "name.", ifUnknown },
        { "", ifUnknown },
    };
    // Only the text after the last dot of the last path component counts, in any letter case. A
    // name without a dot is taken whole, so png alone gives PNG. A dot only in a folder name, a
    // trailing dot, or a further extension gives ifUnknown.
    for (const auto &c : cases)
        EXPECT_EQ(ImageFormatByExtension(QString::fromLatin1(c.Name)), c.Expected) << c.Name;
}

// --- Round trips ---

TEST(BitmapLoader, LosslessFormatsRoundTripEveryPixel)
{
    for (TImageFormat format : { ifBMP, ifPNG, ifGIF })
        for (QSize size : { QSize(1, 1), QSize(3, 2), QSize(33, 17) }) {
            // Pattern keeps to 200 colours, so GIF's palette holds every one and the comparison
            // can be exact.
            const QImage original = Pattern(size.width(), size.height());
            const QByteArray data = Save(original, format);
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            EXPECT_EQ(DetectImageFormat(buffer), format);

            // Both loaders must give opaque RGB32 for these formats, since none of these pictures
            // carries alpha.
            for (bool bitmap32 : { false, true }) {
                const QImage loaded = Load(data, bitmap32);
                EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
                EXPECT_FALSE(IsBlendedBitmap(loaded));
                EXPECT_EQ(Pixels(loaded), Pixels(original)) << int(format) << " " << size.width();
            }
        }
}

TEST(BitmapLoader, JpegRoundTripIsClose)
{
    QImage flat(5, 3, QImage::Format_RGB32); // smaller than one block, odd size
    flat.fill(qRgb(200, 100, 50));
    for (const QImage &original : { flat, flat.copy(0, 0, 1, 1), Gradient(64, 40), Gradient(301, 203) }) {
        const QByteArray data = Save(original, ifJPEG);
        ASSERT_TRUE(data.startsWith("\xFF\xD8\xFF"));
        const QImage loaded = Load(data);
        EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
        // Six per channel allows for JPEG's rounding. The flat 5 by 3 picture and its one-pixel
        // copy cover partial blocks and the smallest size.
        EXPECT_LE(MaxChannelDifference(loaded, original), 6) << original.width();
    }
}

TEST(BitmapLoader, JpegQualityIsNinety)
{
    // The quantisation tables of quality 90 are the standard ones scaled by 0.2:
    // the first luminance entry is 16 * 0.2 = 3.
    const QByteArray data = Save(Gradient(16, 16), ifJPEG);
    const qsizetype dqt = data.indexOf("\xFF\xDB");
    ASSERT_GT(dqt, 0);
    // The offset dqt + 5 skips the two marker bytes, the two length bytes and the
    // precision-and-index byte, landing on the table's first value.
    EXPECT_EQ(int(uint8_t(data[dqt + 5])), 3);
}

TEST(BitmapLoader, GifQuantisesManyColoursToANearPalette)
{
    const QImage original = Gradient(96, 80); // 96 x 80 different colours
    const QImage loaded = Load(Save(original, ifGIF));
    // Twelve per channel allows for the palette's rounding of a picture with far more colours than
    // a GIF palette holds.
    EXPECT_LE(MaxChannelDifference(loaded, original), 12);
    QSet<QRgb> colours;
    for (QRgb p : Pixels(loaded))
        colours.insert(p);
    EXPECT_LE(colours.size(), 256);
    EXPECT_GT(colours.size(), 200); // the palette is used, not a coarse cube
}

TEST(BitmapLoader, SavingPicturesWithAlpha)
{
    // Opaque, half transparent and transparent red over a blue opaque row.
    const QImage picture = Argb(3, 2,
        { qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 128), qRgba(255, 0, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255),
            qRgb(0, 0, 255) });

    // PNG keeps it.
    const QImage png = Load(Save(picture, ifPNG), true);
    // Only the 32-bit loader keeps PNG alpha. The expected picture is converted to premultiplied
    // form too, so the raw words can be compared.
    EXPECT_EQ(png.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(IsBlendedBitmap(png));
    EXPECT_EQ(Pixels(png), Pixels(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)));

    // BMP and JPEG compose it over white.
    const QImage bmp = Load(Save(picture, ifBMP));
    // Over white each channel becomes (v * a + 255 * (255 - a)) / 255. For red at alpha 128, green
    // and blue give 255 * 127 / 255 = 127.
    EXPECT_EQ(Pixels(bmp),
        (std::vector<QRgb> { qRgb(255, 0, 0), qRgb(255, 127, 127), qRgb(255, 255, 255), qRgb(0, 0, 255),
            qRgb(0, 0, 255), qRgb(0, 0, 255) }));
    QImage halfRed(8, 8, QImage::Format_ARGB32);
    halfRed.fill(qRgba(255, 0, 0, 128));
    for (QRgb p : Pixels(Load(Save(halfRed, ifJPEG)))) {
        EXPECT_NEAR(qRed(p), 255, 2);
        EXPECT_NEAR(qGreen(p), 127, 2);
        EXPECT_NEAR(qBlue(p), 127, 2);
    }

    // GIF gives the clear pixel the transparent index, shown opaque (white) when read.
    const QByteArray gif = Save(picture, ifGIF);
    // Transparency needs GIF89a; the opaque-only copy below is written as GIF87a.
    EXPECT_TRUE(gif.startsWith("GIF89a"));
    // The half-transparent pixel comes back plain red, so only a fully clear pixel gets the
    // transparent index.
    EXPECT_EQ(Pixels(Load(gif, true)),
        (std::vector<QRgb> { qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 255), qRgb(0, 0, 255),
            qRgb(0, 0, 255) }));
    // An ARGB picture that is opaque everywhere is saved as plain RGB.
    EXPECT_TRUE(Save(picture.copy(0, 1, 3, 1), ifGIF).startsWith("GIF87a"));
    EXPECT_EQ(Load(Save(picture.copy(0, 1, 3, 1), ifPNG), true).format(), QImage::Format_RGB32);
}

TEST(BitmapLoader, FilesBySaveAndLoadFollowTheExtension)
{
    TempDir dir;
    const QImage original = Pattern(9, 4);
    const struct
    {
        const char *Name;
        const char *Magic;
    } cases[] = { { "a.bmp", "BM" }, { "b.JPG", "\xFF\xD8\xFF" }, { "c.jpeg", "\xFF\xD8\xFF" }, { "d.png", "\x89PNG" },
        { "e.Gif", "GIF8" } };
    for (const auto &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.Name));
        // The extension alone chooses the format on save, in any letter case.
        SaveBitmapToFile(original, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(c.Magic)) << c.Name;
        QImage loaded;
        LoadBitmapFromFile(loaded, path);
        EXPECT_EQ(loaded.size(), original.size());
    }

    // An extension that names no format: the content decides.
    QFile::copy(dir.file("d.png"), dir.file("picture.dat"));
    QImage loaded;
    LoadBitmapFromFile(loaded, dir.file("picture.dat"));
    EXPECT_EQ(Pixels(loaded), Pixels(original));
    // A known extension decides before the content.
    QFile::copy(dir.file("d.png"), dir.file("wrong.gif"));
    // The .gif extension makes the loader read PNG bytes as GIF, which raises instead of falling
    // back to detection.
    EXPECT_THROW(LoadBitmapFromFile(loaded, dir.file("wrong.gif")), EInvalidGraphic);
    // Saving over an existing file replaces it whole.
    SaveBitmapToFile(Pattern(2, 2), dir.file("a.bmp"));
    LoadBitmapFromFile(loaded, dir.file("a.bmp"));
    EXPECT_EQ(loaded.size(), QSize(2, 2));
}

TEST(BitmapLoader, StreamPositionAfterLoading)
{
    const QByteArray png = Save(Pattern(4, 4), ifPNG);
    QBuffer buffer;
    buffer.setData("prefix" + png);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(6);
    QImage image;
    LoadBitmapFromStream(image, buffer);
    EXPECT_EQ(image.size(), QSize(4, 4));
    // A successful load consumes exactly the picture's bytes, here all that follow the prefix.
    EXPECT_TRUE(buffer.atEnd());

    // A failure leaves the position and the bitmap as they were.
    QBuffer damaged;
    damaged.setData("prefix" + png.left(40));
    damaged.open(QIODevice::ReadOnly);
    damaged.seek(6);
    // Forty bytes hold the PNG signature and header but no complete image data, so decoding fails
    // partway through.
    EXPECT_THROW(LoadBitmapFromStream(image, damaged), EInvalidGraphic);
    EXPECT_EQ(damaged.pos(), 6);
    // image still holds the earlier 4 by 4 picture, so the loader assigns its result only after a
    // complete decode.
    EXPECT_EQ(image.size(), QSize(4, 4));
}

// --- Saving to an unknown format ---

TEST(BitmapLoader, UnknownFormatSaveRaisesAndLeavesNoFile)
{
    TempDir dir;
    const QImage image = Pattern(2, 2);
    try {
        // tif names no known format, so the save raises before any file is created.
        SaveBitmapToFile(image, dir.file("chart.tif"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Saving to UNKNOWN format not implemented"));
    }
    EXPECT_FALSE(QFile::exists(dir.file("chart.tif")));

    const QString existing = dir.write(QStringLiteral("old.tif"), "keep me");
    // An existing file keeps its content, so the format is checked before the file is opened for
    // writing.
    EXPECT_THROW(SaveBitmapToFile(image, existing), EInvalidGraphic);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));

    // A format given explicitly overrides the extension, both ways.
    EXPECT_THROW(SaveBitmapToFile(image, dir.file("x.png"), TImageFormat(9)), EInvalidGraphic);
    EXPECT_FALSE(QFile::exists(dir.file("x.png")));
    SaveBitmapToFile(image, dir.file("y.tif"), ifPNG);
    EXPECT_TRUE(QFile::exists(dir.file("y.tif")));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(SaveBitmapToStream(image, buffer, ifUnknown), EInvalidGraphic);
    // An empty picture raises as well, and neither failure writes anything to the stream.
    EXPECT_THROW(SaveBitmapToStream(QImage(), buffer, ifPNG), EInvalidGraphic);
    EXPECT_TRUE(buffer.data().isEmpty());
}

// --- PNG transparency from files written by libpng ---

TEST(BitmapLoader, PngTransparencyIsKeptFor32BitBitmaps)
{
    const QRgb clear = qRgba(0, 0, 0, 0);
    const struct
    {
        const char *Name;
        TPngSpec Spec;
        std::vector<QRgb> Expected; // straight ARGB, top row first
    } cases[] = {
        { "RGB with a transparent colour",
            { PNG_COLOR_TYPE_RGB, 8, 3, 1, QByteArray("\xFF\x00\x00\x00\xFF\x00\xFF\x00\x00", 9), {}, {},
                png_color_16 { 0, 255, 0, 0, 0 } },
            { clear, qRgb(0, 255, 0), clear } },
        { "palette with alpha entries",
            { PNG_COLOR_TYPE_PALETTE, 8, 3, 1, QByteArray("\x00\x01\x02", 3),
                { { 10, 20, 30 }, { 40, 50, 60 }, { 70, 80, 90 } }, QByteArray("\x00\x80", 2) },
            { clear, qRgba(40, 50, 60, 128), qRgb(70, 80, 90) } },
        { "grey and alpha", { PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, 1, QByteArray("\x40\xFF\x80\x20", 4) },
            { qRgb(64, 64, 64), qRgba(128, 128, 128, 32) } },
        { "16-bit RGBA", { PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 1, QByteArray("\xFF\xFF\x00\x00\x80\x80\x80\x80", 8) },
            { qRgba(255, 0, 128, 128) } },
        { "grey with a transparent level, 4 bits",
            { PNG_COLOR_TYPE_GRAY, 4, 2, 1, QByteArray("\x5F", 1), {}, {}, png_color_16 { 0, 0, 0, 0, 5 } },
            { clear, qRgb(255, 255, 255) } },
    };
    // Each case writes its PNG with libpng. The 32-bit load is checked against the expected
    // straight pixels in premultiplied form, and the plain load against the same pixels blended
    // over white.
    for (const auto &c : cases) {
        const QByteArray file = PngFile(c.Spec);
        const QImage image = Load(file, true);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied) << c.Name;
        EXPECT_TRUE(IsBlendedBitmap(image)) << c.Name;
        const QImage expected = Argb(c.Spec.Width, c.Spec.Height, c.Expected);
        EXPECT_EQ(Pixels(image), Pixels(expected.convertToFormat(QImage::Format_ARGB32_Premultiplied))) << c.Name;

        // The plain bitmap shows it over white.
        QImage white(expected.size(), QImage::Format_RGB32);
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb p = expected.pixel(x, 0);
            // Rounds (v * a + 255 * (255 - a)) / 255 to the nearest value. For grey 128 at alpha
            // 32: (4096 + 56865 + 127) / 255 = 239.
            auto over = [&](int v) { return (v * qAlpha(p) + 255 * (255 - qAlpha(p)) + 127) / 255; };
            white.setPixel(x, 0, qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p))));
        }
        // The plain loader may round differently from this formula, so a difference of one is
        // allowed.
        EXPECT_LE(MaxChannelDifference(Load(file), white), 1) << c.Name;
    }
}

TEST(BitmapLoader, PngWithoutTransparencyIsOpaqueAndInterlacingIsUndone)
{
    // At 9 by 9, every one of the seven Adam7 passes holds some pixels, so the whole undoing of
    // the interlace is exercised.
    TPngSpec spec { PNG_COLOR_TYPE_RGB, 8, 9, 9 };
    QImage expected(9, 9, QImage::Format_RGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // Every channel stays below 256: x * 28 and y * 28 reach 224, and x * y reaches 64.
            spec.Rows.append(char(x * 28)).append(char(y * 28)).append(char(x * y));
            expected.setPixel(x, y, qRgb(x * 28, y * 28, x * y));
        }
    for (bool interlace : { false, true }) {
        spec.Interlace = interlace;
        const QImage image = Load(PngFile(spec), true);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_FALSE(IsBlendedBitmap(image));
        EXPECT_EQ(Pixels(image), Pixels(expected)) << interlace;
    }
}

// --- BMP variants ---

TEST(BitmapLoader, BmpVariants)
{
    const QRgb K = qRgb(0, 0, 0), W = qRgb(255, 255, 255), R = qRgb(255, 0, 0), G = qRgb(0, 255, 0),
               B = qRgb(0, 0, 255);
    // Index 0 is black, 1 white, 2 red, 3 green and 4 blue; the expected pixels of the paletted
    // cases use these.
    const QList<QRgb> palette { K, W, R, G, B };
    const struct
    {
        const char *Name;
        QByteArray File;
        int Width;
        std::vector<QRgb> Expected; // top row first
    } cases[] = {
        { "1 bit, bottom-up, padded rows",
            BmpFile(40, 10, 2, 1, 0, { K, W }, QByteArray("\xC0\x40\x00\x00\x80\x00\x00\x00", 8)), 10,
            { W, K, K, K, K, K, K, K, K, K, W, W, K, K, K, K, K, K, K, W } },
        { "4 bits, top-down", BmpFile(40, 3, -2, 4, 0, palette, QByteArray("\x12\x30\x00\x00\x44\x40\x00\x00", 8)), 3,
            { W, R, G, B, B, B } },
        { "8 bits, three colours used",
            BmpFile(40, 2, 2, 8, 0, { R, G, B }, QByteArray("\x00\x01\x00\x00\x02\x07\x00\x00", 8), {}, 3), 2,
            { B, K, R, G } }, // index 7 lies outside the palette: black
        { "16 bits 5-5-5", BmpFile(40, 2, 1, 16, 0, {}, QByteArray("\x00\x7C\xFF\x03", 4)), 2,
            { R, qRgb(0, 255, 255) } },
        { "16 bits 5-6-5 masks",
            BmpFile(40, 2, 1, 16, 3, {}, QByteArray("\x00\xF8\xE0\x07", 4), { 0xF800, 0x7E0, 0x1F }), 2, { R, G } },
        { "24 bits", BmpFile(40, 1, 2, 24, 0, {}, QByteArray("\x01\x02\x03\x00\x04\x05\x06\x00", 8)), 1,
            { qRgb(6, 5, 4), qRgb(3, 2, 1) } },
        { "32 bits, alpha byte ignored", BmpFile(40, 1, 1, 32, 0, {}, QByteArray("\x10\x20\x30\x00", 4)), 1,
            { qRgb(0x30, 0x20, 0x10) } },
        { "32 bits, version 5 header with masks, top-down",
            BmpFile(124, 2, -1, 32, 3, {}, QByteArray("\xFF\x00\x00\x80\x00\x00\xFF\x00", 8),
                { 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 }),
            2, { R, B } },
        { "OS/2 core header, 8 bits", BmpFile(12, 2, 1, 8, 0, { G, B }, QByteArray("\x01\x00\x00\x00", 4)), 2,
            { B, G } },
        // 4 x 3, bottom-up: run of 3 x index 2, end of line; absolute 1,3,4,1;
        // end of line; delta (2, 0) then run of 2 x index 1, end of bitmap.
        { "RLE8",
            BmpFile(40, 4, 3, 8, 1, palette,
                QByteArray("\x03\x02\x00\x00\x00\x04\x01\x03\x04\x01\x00\x00\x00\x02\x02\x00\x02\x01\x00\x01", 20)),
            4, { K, K, W, W, W, G, B, W, R, R, R, K } },
        // 5 x 2: run of 5 alternating 1,2; end of line; absolute 3 nibbles 4,3,1 (padded), end of bitmap.
        { "RLE4", BmpFile(40, 5, 2, 4, 2, palette, QByteArray("\x05\x12\x00\x00\x00\x03\x43\x10\x00\x01", 10)), 5,
            { B, G, W, K, K, W, R, W, R, W } },
    };
    // The width fixes how the flat expected list breaks into rows, top row first whatever the
    // file's row order; a negative height marks a top-down file.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Load(c.File);
        ASSERT_EQ(image.width(), c.Width);
        EXPECT_EQ(Pixels(image), c.Expected);
    }
}

// --- Other decoders' variants ---

TEST(BitmapLoader, GifFrameOnItsScreenInterlacedWithALocalPalette)
{
    // Screen 6 x 10 with background index 1; a 4 x 9 interlaced frame at (1, 1)
    // whose local palette maps row y to colour index y % 4.
    const GifColorType screenColours[2] = { { 0, 0, 0 }, { 9, 9, 9 } };
    const GifColorType frameColours[4] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 } };
    ColorMapObject *screenMap = GifMakeMapObject(2, screenColours);
    ColorMapObject *frameMap = GifMakeMapObject(4, frameColours);
    QByteArray file;
    int error = 0;
    // The write callback appends to file through UserData, so the GIF is built in memory with
    // giflib itself.
    GifFileType *gif = EGifOpen(
        &file,
        [](GifFileType *g, const GifByteType *data, int n) {
            static_cast<QByteArray *>(g->UserData)->append(reinterpret_cast<const char *>(data), n);
            return n;
        },
        &error);
    ASSERT_NE(gif, nullptr);
    // A background index of 1 points the screen area outside the frame at the second screen
    // colour.
    EGifPutScreenDesc(gif, 6, 10, 8, 1, screenMap);
    EGifPutImageDesc(gif, 1, 1, 4, 9, true, frameMap);
    for (int y : { 0, 8, 4, 2, 6, 1, 3, 5, 7 }) { // rows in interlaced order
        GifPixelType line[4];
        std::fill(line, line + 4, GifPixelType(y % 4));
        EGifPutLine(gif, line, 4);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(screenMap);
    GifFreeMapObject(frameMap);

    const QImage image = Load(file);
    ASSERT_EQ(image.size(), QSize(6, 10));
    const QRgb background = qRgb(9, 9, 9);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inFrame = x >= 1 && x <= 4 && y >= 1;
            // Frame row y - 1 holds colour index (y - 1) % 4. Adding 4 keeps the operand
            // non-negative for y = 0, which lies outside the frame anyway.
            const GifColorType c = frameColours[(y - 1 + 4) % 4];
            EXPECT_EQ(image.pixel(x, y), inFrame ? qRgb(c.Red, c.Green, c.Blue) : background) << x << "," << y;
        }
}

// Compressed with libjpeg itself: grey and Adobe CMYK files.
QByteArray JpegFile(J_COLOR_SPACE space, int components, int width, int height, const QByteArray &pixels)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates out as it grows, so it is released with std::free once copied into
    // the result.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    // Quality 100 keeps the flat grey within one level of the value written.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        // pixels holds rows of width * components bytes each, top row first.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char *>(pixels.constData())) + y * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray result(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return result;
}

TEST(BitmapLoader, JpegGreyAndCmyk)
{
    const QImage grey = Load(JpegFile(JCS_GRAYSCALE, 1, 8, 1, QByteArray(8, char(100))));
    EXPECT_EQ(grey.size(), QSize(8, 1));
    for (QRgb p : Pixels(grey)) {
        EXPECT_NEAR(qRed(p), 100, 1);
        EXPECT_EQ(qRed(p), qGreen(p));
        EXPECT_EQ(qGreen(p), qBlue(p));
    }

    // Adobe CMYK is stored inverted: C = 255 and K = 255 stored mean no cyan, no
    // black; M = Y = 0 stored mean full magenta and yellow: red.
    QByteArray cmyk;
    for (int i = 0; i < 8 * 8; ++i)
        cmyk.append("\xFF\x00\x00\xFF", 4);
    const QImage red = Load(JpegFile(JCS_CMYK, 4, 8, 8, cmyk));
    for (QRgb p : Pixels(red)) {
        EXPECT_GE(qRed(p), 250);
        EXPECT_LE(qGreen(p), 5);
        EXPECT_LE(qBlue(p), 5);
    }
}

// --- Damaged and hostile files ---

TEST(BitmapLoader, TruncatedFilesOfEveryFormatRaise)
{
    // Cutting at 12 bytes, at half, and two bytes short of the end reaches the header, the middle
    // and the last bytes of each format.
    for (TImageFormat format : { ifBMP, ifJPEG, ifPNG, ifGIF }) {
        const QByteArray whole = Save(Gradient(40, 30), format);
        for (qsizetype cut : { qsizetype(12), whole.size() / 2, whole.size() - 2 }) {
            const QString message = LoadError(whole.left(cut));
            EXPECT_FALSE(message.isEmpty()) << int(format) << " " << cut;
            // The format found from content gives the same as the format given.
            EXPECT_EQ(LoadError(whole.left(cut), format), message);
        }
    }
}

TEST(BitmapLoader, DamagedAndHostileFilesRaiseClearErrors)
{
    // Patched at offset 16 reaches the PNG width and height, after the 8-byte signature and the
    // IHDR length and type. Passing 8 recomputes the IHDR CRC; leaving it out makes the CRC check
    // fail.
    const QByteArray png = Save(Pattern(2, 2), ifPNG);
    const QByteArray jpeg = Save(Gradient(8, 8), ifJPEG);
    const QByteArray gif = Save(Pattern(2, 2), ifGIF);
    // Height and width lie at sof + 5, after the two marker bytes, the two length bytes and the
    // precision byte.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    const QByteArray pixels8(8, '\0');

    // Sizes are checked before any pixels are read, so eight pixel bytes reach each size check.
    // 30000 by 30000 is refused for its product although each side passes, and an INT32_MIN height
    // is reported as 2147483648. GIF's offset 6 is the screen size after the six-byte signature.
    const struct
    {
        const char *Name;
        QByteArray Data;
        TImageFormat Format;
        const char *Message;
    } cases[] = {
        { "empty", "", ifUnknown, "Invalid BMP picture: not a bitmap file" },
        { "unknown content is tried as BMP", "hello, world", ifUnknown, "Invalid BMP picture: not a bitmap file" },
        { "BMP too wide", BmpFile(40, 100000, 1, 24, 0, {}, pixels8), ifUnknown,
            "Invalid BMP picture: the picture is too large (100000 x 1)" },
        { "BMP too many pixels", BmpFile(40, 30000, -30000, 24, 0, {}, pixels8), ifUnknown,
            "Invalid BMP picture: the picture is too large (30000 x 30000)" },
        { "BMP lowest height", BmpFile(40, 1, INT32_MIN, 24, 0, {}, pixels8), ifUnknown,
            "Invalid BMP picture: the picture is too large (1 x 2147483648)" },
        { "BMP zero width", BmpFile(40, 0, 1, 24, 0, {}, pixels8), ifUnknown,
            "Invalid BMP picture: the picture has no size (0 x 1)" },
        { "BMP short pixel data", BmpFile(40, 100, 100, 24, 0, {}, pixels8), ifUnknown,
            "Invalid BMP picture: the file is truncated" },
        { "BMP 2 bits", BmpFile(40, 1, 1, 2, 0, {}, pixels8), ifUnknown,
            "Invalid BMP picture: unsupported bit count 2" },
        { "BMP JPEG inside", BmpFile(40, 1, 1, 24, 4, {}, pixels8), ifUnknown,
            "Invalid BMP picture: unsupported compression 4 with 24 bits" },
        { "BMP top-down RLE", BmpFile(40, 1, -1, 8, 1, {}, pixels8), ifUnknown,
            "Invalid BMP picture: a compressed bitmap cannot be top-down" },
        { "BMP RLE without its end", BmpFile(40, 4, 4, 8, 1, {}, QByteArray("\x02\x01\x00\x00", 4)), ifUnknown,
            "Invalid BMP picture: the compressed data is truncated" },
        { "BMP odd header", BmpFile(40, 1, 1, 24, 0, {}, pixels8).replace(14, 1, "\x21"), ifUnknown,
            "Invalid BMP picture: unsupported header size 33" },
        { "PNG too large", Patched(png, 16, Be32(20000) + Be32(20000), 8), ifUnknown,
            "Invalid PNG picture: the picture is too large" },
        { "PNG wider than the side limit", Patched(png, 16, Be32(40000) + Be32(1), 8), ifUnknown,
            "Invalid PNG picture: Invalid IHDR data" },
        { "PNG bad IHDR CRC", Patched(png, 16, Be32(3)), ifUnknown, "Invalid PNG picture: IHDR: CRC error" },
        { "PNG content given as GIF", png, ifGIF, "Invalid GIF picture: Data is not in GIF format" },
        { "JPEG too large", Patched(jpeg, sof + 5, Be16(60000) + Be16(60000)), ifUnknown,
            "Invalid JPEG picture: the picture is too large" },
        { "JPEG only its start", "\xFF\xD8\xFF", ifUnknown, "Invalid JPEG picture: Premature end of input file" },
        { "JPEG garbage after the start", QByteArray("\xFF\xD8\xFF\x00garbage-garbage", 19), ifUnknown, nullptr },
        { "GIF too large", Patched(gif, 6, QByteArray("\xFF\xFF\xFF\xFF", 4)), ifUnknown,
            "Invalid GIF picture: the picture is too large (65535 x 65535)" },
        { "GIF without an image", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), ifUnknown,
            "Invalid GIF picture: the file holds no image" },
    };
    for (const auto &c : cases) {
        const QString message = LoadError(c.Data, c.Format);
        // A null message accepts any JPEG error, since the library's text for the garbage case is
        // not fixed by this test.
        if (c.Message)
            EXPECT_EQ(message, QString::fromLatin1(c.Message)) << c.Name;
        else
            EXPECT_TRUE(message.startsWith(QStringLiteral("Invalid JPEG picture: ")))
                << c.Name << " " << qPrintable(message);
    }
}
