// Windows bitmap files: BITMAPFILEHEADER followed by a BITMAPCOREHEADER (OS/2,
// 12 bytes) or a BITMAPINFOHEADER and its later versions (40 to 124 bytes).
// Read: 1, 4 and 8 bits with a palette (uncompressed, RLE8, RLE4), 16 and 32
// bits with default or explicit channel masks, 24 bits; bottom-up and top-down.
// The alpha of 32-bit files is ignored: such files rarely fill it. Written:
// 24 bits, bottom-up.

#include "library/BitmapCodecs.h"
#include "library/BitmapLoader.h"

#include <array>
#include <bit>

namespace BitmapCodecs {

namespace {

// Format label passed to every error and to the shared size checks, so messages name the bitmap
// format.
const char *const Bmp = "BMP";

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

constexpr int FileHeaderSize = 14;
constexpr int CoreHeaderSize = 12;
constexpr int InfoHeaderSize = 40;

// Raises the invalid-graphic error for this format and never returns, so callers can use it on any
// failing path without a return value.
[[noreturn]] void Fail(const QString &reason)
{
    RaiseInvalid(Bmp, reason);
}

// Little-endian fields at checked offsets.
class TBytes
{
public:
    explicit TBytes(QByteArrayView data)
        : FData(reinterpret_cast<const uint8_t *>(data.data()))
        , FSize(size_t(data.size()))
    { }
    size_t Size() const { return FSize; }
    const uint8_t *At(size_t offset, size_t count) const
    {
        // Written as two comparisons so that offset plus count can never wrap around: offset is
        // first kept within the size, then count is checked against the room left after it.
        if (offset > FSize || count > FSize - offset)
            Fail(QStringLiteral("the file is truncated"));
        return FData + offset;
    }
    uint16_t U16(size_t offset) const
    {
        const uint8_t *p = At(offset, 2);
        // Little-endian: the bytes "BM" at the file start read as 0x4D42, the value ReadHeader
        // checks for.
        return uint16_t(p[0] | p[1] << 8);
    }
    uint32_t U32(size_t offset) const
    {
        const uint8_t *p = At(offset, 4);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t I32(size_t offset) const { return int32_t(U32(offset)); }

private:
    const uint8_t *FData;
    size_t FSize;
};

// One colour channel given by a bit mask, scaled to 8 bits.
struct TChannel
{
    // For a mask of 0x7C00: Shift is 10 and Max is 31.
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0; // the channel's largest value

    explicit TChannel(uint32_t mask = 0)
        : Mask(mask)
    {
        if (mask) {
            Shift = std::countr_zero(mask);
            Max = mask >> Shift;
        }
    }
    // Scales the masked field to 0..255 with rounding: with Max 31, a field of 16 gives
    // (16*255+15)/31 = 132 and 31 gives 255. The 64-bit product cannot overflow even for a full
    // 32-bit mask, and a zero mask yields 0.
    int Value(uint32_t pixel) const
    {
        if (!Max)
            return 0;
        const uint64_t v = (pixel & Mask) >> Shift;
        return int((v * 255 + Max / 2) / Max);
    }
};

// Height is stored positive, and TopDown keeps the sign the file gave it.
struct THeader
{
    int64_t Width = 0;
    int64_t Height = 0; // positive
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t SizeImage = 0;
    TChannel Red, Green, Blue;
    std::array<QRgb, 256> Palette; // missing entries stay black
    size_t DataOffset = 0;
    double DotsPerMetreX = 0, DotsPerMetreY = 0;
};

// Validates the file and info headers, reads the channel masks and palette, and finds where the
// pixels start; any inconsistency raises before pixel memory is taken. The size test guarantees
// that the header-size field at offset 14 is present.
THeader ReadHeader(const TBytes &in)
{
    if (in.Size() < FileHeaderSize + 4 || in.U16(0) != 0x4D42)
        Fail(QStringLiteral("not a bitmap file"));
    THeader h;
    h.Palette.fill(qRgb(0, 0, 0));
    const uint32_t offBits = in.U32(10);
    const uint32_t headerSize = in.U32(FileHeaderSize);
    const size_t info = FileHeaderSize;
    size_t paletteStart = 0;
    int paletteEntrySize = 4;
    uint32_t colorsUsed = 0;

    // The 12-byte core header has unsigned 16-bit sizes, no compression field and 3-byte palette
    // entries.
    if (headerSize == CoreHeaderSize) {
        h.Width = in.U16(info + 4);
        h.Height = in.U16(info + 6);
        h.BitCount = in.U16(info + 10);
        paletteEntrySize = 3;
        paletteStart = info + CoreHeaderSize;
    } else if (headerSize >= InfoHeaderSize && headerSize <= 1024) {
        // Checks that the whole declared header is present before any of its fields are read;
        // sizes above 1024 are refused.
        in.At(info, headerSize);
        h.Width = in.I32(info + 4);
        const int32_t height = in.I32(info + 8);
        h.TopDown = height < 0;
        // Negated in 64 bits, so INT32_MIN becomes 2147483648 instead of overflowing, and the size
        // check then rejects it.
        h.Height = h.TopDown ? -int64_t(height) : height;
        h.BitCount = in.U16(info + 14);
        h.Compression = in.U32(info + 16);
        h.SizeImage = in.U32(info + 20);
        h.DotsPerMetreX = in.I32(info + 24);
        h.DotsPerMetreY = in.I32(info + 28);
        colorsUsed = in.U32(info + 32);
        paletteStart = info + headerSize;

        // OS/2 2.x headers number their compressions differently.
        if (headerSize == 64 && h.Compression > BI_RLE4)
            Fail(QStringLiteral("unsupported OS/2 compression %1").arg(h.Compression));
        if (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
            // Version 2 and later headers hold the masks; the basic one is followed by them.
            const size_t masks = headerSize >= 52 ? info + InfoHeaderSize : paletteStart;
            h.Red = TChannel(in.U32(masks));
            h.Green = TChannel(in.U32(masks + 4));
            h.Blue = TChannel(in.U32(masks + 8));
            if (headerSize < 52)
                paletteStart += h.Compression == BI_ALPHABITFIELDS ? 16 : 12;
        }
    } else {
        Fail(QStringLiteral("unsupported header size %1").arg(headerSize));
    }

    switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        Fail(QStringLiteral("unsupported bit count %1").arg(h.BitCount));
    }
    const bool masked = h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS;
    // Uncompressed data is allowed at any bit count; RLE8 needs 8 bits, RLE4 needs 4, and masks
    // need 16 or 32.
    const bool valid = h.Compression == BI_RGB || (h.Compression == BI_RLE8 && h.BitCount == 8)
        || (h.Compression == BI_RLE4 && h.BitCount == 4) || (masked && (h.BitCount == 16 || h.BitCount == 32));
    if (!valid)
        Fail(QStringLiteral("unsupported compression %1 with %2 bits").arg(h.Compression).arg(h.BitCount));
    if (h.TopDown && (h.Compression == BI_RLE8 || h.Compression == BI_RLE4))
        Fail(QStringLiteral("a compressed bitmap cannot be top-down"));
    // Runs before any allocation, on the 64-bit width and height.
    CheckBitmapSize(h.Width, h.Height, Bmp);

    // Uncompressed 16-bit pixels default to 5-5-5 and 32-bit pixels to 8-8-8, so ReadUncompressed
    // always decodes both through the channels.
    if (h.Compression == BI_RGB && h.BitCount == 16) {
        h.Red = TChannel(0x7C00), h.Green = TChannel(0x03E0), h.Blue = TChannel(0x001F);
    } else if (h.Compression == BI_RGB && h.BitCount == 32) {
        h.Red = TChannel(0xFF0000), h.Green = TChannel(0xFF00), h.Blue = TChannel(0xFF);
    }

    // The data offset is often the only sure guide to the palette's end;
    // a zero offset (seen in the wild) means "right after the palette".
    const size_t headerEnd = FileHeaderSize + headerSize;
    if (offBits != 0 && offBits < headerEnd)
        Fail(QStringLiteral("the pixel data overlaps the header"));
    // Colour count: colorsUsed when it is nonzero and below 2^bits, otherwise 2^bits, then limited
    // by the room before the data offset. Example: a 4-bit file with a 40-byte header starts its
    // palette at 54; offBits 118 gives (118-54)/4 = 16 entries. An offset at or before the palette
    // start gives 0 entries, and every missing entry stays black.
    if (h.BitCount <= 8) {
        const uint32_t maxColors = 1u << h.BitCount;
        uint32_t count = colorsUsed && colorsUsed < maxColors ? colorsUsed : maxColors;
        if (offBits != 0)
            count = offBits > paletteStart ? std::min<uint32_t>(count, (offBits - paletteStart) / paletteEntrySize) : 0;
        // Checks that the palette entries are present; entries are stored blue, green, red.
        const uint8_t *p = in.At(paletteStart, size_t(count) * paletteEntrySize);
        for (uint32_t i = 0; i < count; ++i, p += paletteEntrySize)
            h.Palette[i] = qRgb(p[2], p[1], p[0]);
        // Moves past the palette, so that a zero offBits places the pixels right after it.
        paletteStart += size_t(count) * paletteEntrySize;
    }
    h.DataOffset = offBits ? offBits : paletteStart;
    if (h.DataOffset > in.Size())
        Fail(QStringLiteral("the file is truncated"));
    return h;
}

// Each row is padded to a multiple of 4 bytes: 5 pixels at 24 bits give (120+31)/32*4 = 16 bytes.
QImage ReadUncompressed(const TBytes &in, const THeader &h)
{
    const int64_t stride = (h.Width * h.BitCount + 31) / 32 * 4;
    // Checks the whole pixel array once, so the per-pixel loops below need no bounds checks.
    const uint8_t *data = in.At(h.DataOffset, size_t(stride * h.Height));
    QImage image = NewBitmap(int(h.Width), int(h.Height), QImage::Format_RGB32, Bmp);
    const int width = int(h.Width);
    for (int64_t row = 0; row < h.Height; ++row) {
        const uint8_t *p = data + row * stride;
        // Unless the file is top-down, its first row is the bottom row of the picture.
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(int(h.TopDown ? row : h.Height - 1 - row)));
        switch (h.BitCount) {
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = h.Palette[(p[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                out[x] = h.Palette[(p[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = h.Palette[p[x]];
            break;
        case 24:
            for (int x = 0; x < width; ++x, p += 3)
                out[x] = qRgb(p[2], p[1], p[0]);
            break;
        case 16:
            for (int x = 0; x < width; ++x, p += 2) {
                const uint32_t v = uint32_t(p[0] | p[1] << 8);
                out[x] = qRgb(h.Red.Value(v), h.Green.Value(v), h.Blue.Value(v));
            }
            break;
        // Only 32 bits remains here, since ReadHeader admits no other bit count.
        default:
            for (int x = 0; x < width; ++x, p += 4) {
                const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                out[x] = qRgb(h.Red.Value(v), h.Green.Value(v), h.Blue.Value(v));
            }
            break;
        }
    }
    return image;
}

// RLE8 and RLE4: runs, absolute stretches, line ends, deltas and the bitmap
// end. Pixels a delta skips keep palette colour 0; runs past the right edge
// are clipped. Every step consumes input, so hostile data cannot loop.
QImage ReadRunLength(const TBytes &in, const THeader &h)
{
    QImage image = NewBitmap(int(h.Width), int(h.Height), QImage::Format_RGB32, Bmp);
    // Pixels never written by the stream — skipped by a delta, left at a line end, or after an
    // early end — keep palette colour 0.
    image.fill(h.Palette[0]);
    size_t end = in.Size();
    // SizeImage shortens the data only when it is smaller than what follows the data offset.
    // ReadHeader keeps DataOffset within the file, so the subtraction cannot wrap.
    if (h.SizeImage && h.SizeImage < end - h.DataOffset)
        end = h.DataOffset + h.SizeImage;
    const bool rle4 = h.Compression == BI_RLE4;
    const int64_t width = h.Width, height = h.Height;
    int64_t x = 0, y = 0; // y counts from the bottom row
    size_t pos = h.DataOffset;
    // pos never passes end, so end - pos is the number of bytes left.
    auto need = [&](size_t count) {
        if (count > end - pos)
            Fail(QStringLiteral("the compressed data is truncated"));
    };
    // Clips writes outside the picture but always advances x, so a run keeps its length.
    auto put = [&](int index) {
        if (x < width && y < height)
            reinterpret_cast<QRgb *>(image.scanLine(int(height - 1 - y)))[x] = h.Palette[index];
        ++x;
    };

    while (y < height) {
        need(2);
        // The first byte is a run length, or 0 for an escape; the second is the colour, or the
        // escape code.
        const int count = in.At(pos, 2)[0];
        const int value = in.At(pos, 2)[1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i)
                put(rle4 ? (i & 1 ? value & 0xF : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            // End of bitmap: the remaining rows keep colour 0.
            break;
        } else if (value == 2) {
            // A delta moves right and up by two unsigned bytes. An x past the width is clipped by
            // put; a y past the height ends the loop.
            need(2);
            x += in.At(pos, 2)[0];
            y += in.At(pos, 2)[1];
            pos += 2;
        } else {
            // Absolute mode: value literal pixels, padded to a 2-byte boundary. In RLE4, value 5
            // takes 3 bytes and is padded to 4.
            const size_t bytes = rle4 ? (size_t(value) + 1) / 2 : size_t(value);
            const size_t padded = (bytes + 1) & ~size_t(1);
            need(padded);
            const uint8_t *p = in.At(pos, padded);
            for (int i = 0; i < value && x < width; ++i)
                put(rle4 ? (i & 1 ? p[i / 2] & 0xF : p[i / 2] >> 4) : p[i]);
            pos += padded;
        }
    }
    return image;
}

// Little-endian, as every bitmap header field is.
void Put16(QByteArray &out, uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray &out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

} // namespace

// RLE8 and RLE4 go through the run decoder; everything else is read as uncompressed rows.
QImage DecodeBmp(QByteArrayView data)
{
    const TBytes in(data);
    const THeader h = ReadHeader(in);
    const bool runLength = h.Compression == BI_RLE8 || h.Compression == BI_RLE4;
    QImage image = runLength ? ReadRunLength(in, h) : ReadUncompressed(in, h);
    // A core header leaves both resolutions at 0.
    SetResolution(image, h.DotsPerMetreX, h.DotsPerMetreY);
    return image;
}

// Writes a 14-byte file header, a 40-byte info header with no palette, then 24-bit rows bottom-up.
QByteArray EncodeBmp(const QImage &image)
{
    const int64_t width = image.width(), height = image.height();
    // Three bytes per pixel, padded to 4: width 5 gives 15 bytes padded to 16.
    const int64_t stride = (width * 3 + 3) / 4 * 4;
    const int64_t imageSize = stride * height;
    // The file size is a 32-bit field, so a picture whose file would not fit is refused before
    // anything is built.
    if (imageSize > int64_t(UINT32_MAX) - FileHeaderSize - InfoHeaderSize)
        RaiseInvalid(Bmp, QStringLiteral("the picture is too large for a bitmap file"));
    const uint32_t offset = FileHeaderSize + InfoHeaderSize;

    QByteArray out;
    out.reserve(qsizetype(offset + imageSize));
    out.append("BM");
    Put32(out, uint32_t(offset + imageSize));
    // The two reserved 16-bit fields.
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, InfoHeaderSize);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height)); // bottom-up, as every reader expects
    // One plane at 24 bits per pixel, uncompressed; the two zero fields after the resolutions are
    // the used and important colour counts.
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, BI_RGB);
    Put32(out, uint32_t(imageSize));
    Put32(out, uint32_t(image.dotsPerMeterX()));
    Put32(out, uint32_t(image.dotsPerMeterY()));
    Put32(out, 0);
    Put32(out, 0);

    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The row buffer is reused; only the first width*3 bytes are overwritten, so the padding stays
    // zero.
    QByteArray row(stride, '\0');
    for (int64_t y = height - 1; y >= 0; --y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(int(y)));
        char *p = row.data();
        for (int64_t x = 0; x < width; ++x) {
            *p++ = char(qBlue(in[x]));
            *p++ = char(qGreen(in[x]));
            *p++ = char(qRed(in[x]));
        }
        out.append(row);
    }
    return out;
}

} // namespace BitmapCodecs
