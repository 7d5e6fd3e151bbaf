// GIF through giflib, which reports errors by return codes. Reading gives the
// first image on its logical screen (filled with the background colour), as
// an opaque picture. Writing quantises to at most 256 colours: the exact
// palette when the picture has that few, else a median cut over a 15-bit
// colour histogram with every pixel mapped to its nearest palette colour (no
// dithering, which would only add noise to charts). Pixels with alpha below
// 128 get a transparent index.

#include "library/BitmapCodecs.h"
#include "library/BitmapLoader.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <vector>

namespace BitmapCodecs {

namespace {

// Format name passed to every RaiseInvalid call in this file.
const char *const Gif = "GIF";

// giflib's text for the error code, or a numbered fallback when giflib gives none.
QString GifErrorText(int code)
{
    const char *text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code);
}

// Every giflib failure on reading or writing ends here; RaiseInvalid does not return.
[[noreturn]] void Fail(int code)
{
    RaiseInvalid(Gif, GifErrorText(code));
}

// The in-memory source DGifOpen reads through GifRead; Pos never passes Size because GifRead
// clamps each copy.
struct TGifInput
{
    const uint8_t *Data;
    size_t Size;
    size_t Pos;
};

int GifRead(GifFileType *gif, GifByteType *out, int count)
{
    auto *in = static_cast<TGifInput *>(gif->UserData);
    // Copies what is asked or what remains, whichever is smaller, and a negative count copies
    // nothing. E.g. Size 100, Pos 95 and count 10 copy 5 bytes.
    const size_t n = std::min(size_t(std::max(count, 0)), in->Size - in->Pos);
    std::memcpy(out, in->Data + in->Pos, n);
    in->Pos += n;
    return int(n); // fewer than asked: giflib reports a read failure
}

// Deleter for the reader handle; the error code from closing is discarded.
struct TGifReaderClose
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

using TGifReaderPtr = std::unique_ptr<GifFileType, TGifReaderClose>;

// Expands a colour map to 256 entries so any 8-bit pixel index can be looked up directly. Entries
// past ColorCount are black, and so is every entry when the map is null.
std::array<QRgb, 256> PaletteOf(const ColorMapObject *map)
{
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    if (map && map->Colors)
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            palette[size_t(i)] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    return palette;
}

QImage ReadFirstImage(GifFileType *gif)
{
    const GifImageDesc &frame = gif->Image;
    // An empty frame or a negative origin is rejected before anything is allocated.
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
        RaiseInvalid(Gif, QStringLiteral("the image has no size"));
    // A screen smaller than its image (or none) grows to hold it.
    const int64_t width = std::max<int64_t>(gif->SWidth, int64_t(frame.Left) + frame.Width);
    // 64-bit sums keep Top + Height from overflowing int. E.g. a 100 x 100 screen with a 20 x 50
    // frame at (90, 0) gives a 110 x 100 picture.
    const int64_t height = std::max<int64_t>(gif->SHeight, int64_t(frame.Top) + frame.Height);
    QImage image = NewBitmap(int(width), int(height), QImage::Format_RGB32, Gif);

    const std::array<QRgb, 256> screenPalette = PaletteOf(gif->SColorMap);
    // The background index counts only when it lies inside the screen map; otherwise the screen is
    // filled white.
    image.fill(gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount
            ? screenPalette[size_t(gif->SBackGroundColor)]
            : qRgb(255, 255, 255));
    // A local colour map replaces the screen map for this frame's pixels only; the background
    // above keeps the screen map.
    const std::array<QRgb, 256> palette = frame.ColorMap ? PaletteOf(frame.ColorMap) : screenPalette;

    std::vector<GifPixelType> line(size_t(frame.Width));
    auto readLine = [&](int y) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            Fail(gif->Error);
        // Each row is written at the frame's offset on the screen, which the sizing above keeps
        // inside the picture.
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(frame.Top + y)) + frame.Left;
        for (int x = 0; x < frame.Width; ++x)
            out[x] = palette[line[size_t(x)]];
    };
    // Interlaced rows arrive in four passes: every eighth row from 0, every eighth from 4, every
    // fourth from 2, then every second from 1. E.g. 5 rows arrive in the order 0, 4, 2, 1, 3.
    if (frame.Interlace) {
        static constexpr int Start[] = { 0, 4, 2, 1 };
        static constexpr int Step[] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass)
            for (int y = Start[pass]; y < frame.Height; y += Step[pass])
                readLine(y);
    } else {
        for (int y = 0; y < frame.Height; ++y)
            readLine(y);
    }
    return image;
}

// --- Writing ---

struct TGifWriterClose
{
    // Runs only while an exception unwinds; the normal path releases the handle and closes it
    // itself so the result can be checked.
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

// Frees the screen colour map when EncodeGif leaves, whether by return or by exception.
struct TMapFree
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// Appends each chunk giflib produces to the QByteArray given to EGifOpen and reports all of it
// written.
int GifWrite(GifFileType *gif, const GifByteType *data, int count)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), count);
    return count;
}

// A box of the 32 x 32 x 32 histogram: inclusive bounds per channel.
struct TBox
{
    // Coordinates are bins 0 to 31 for red, green and blue; Count is the number of pixels inside
    // the box.
    std::array<int, 3> Lo, Hi;
    uint64_t Count = 0;
};

constexpr int HistogramSide = 32;

// Bin index from the top five bits of each channel, with red in the highest bits. E.g. qRgb(200,
// 100, 50) gives 25 << 10 | 12 << 5 | 6 = 25990.
int BinOf(QRgb c)
{
    return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
}

// Median cut: Add fills a pixel count and a colour sum for each bin, then Palette splits the
// colour cube into at most maxColors boxes and returns the mean colour of each box.
class TQuantiser
{
public:
    // The colours to make a palette from: every pixel the caller counts as opaque.
    void Add(QRgb c)
    {
        const int bin = BinOf(c);
        ++FCount[size_t(bin)];
        FSum[size_t(bin)][0] += uint64_t(qRed(c));
        FSum[size_t(bin)][1] += uint64_t(qGreen(c));
        FSum[size_t(bin)][2] += uint64_t(qBlue(c));
    }

    // Every box in the list has passed Shrink, so its Count is non-zero and its lowest and highest
    // planes on each axis hold pixels. The result is empty when nothing was added.
    QList<QRgb> Palette(int maxColors)
    {
        std::vector<TBox> boxes;
        TBox all { { 0, 0, 0 }, { HistogramSide - 1, HistogramSide - 1, HistogramSide - 1 } };
        if (!Shrink(all))
            return {};
        boxes.push_back(all);
        while (int(boxes.size()) < maxColors) {
            // By population first, then by population times volume, so that
            // sparse but wide regions of colour get their share.
            const bool byVolume = int(boxes.size()) >= maxColors / 2;
            int best = -1;
            double bestScore = 0;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const TBox &b = boxes[i];
                // A box of a single bin cannot be split any further.
                if (b.Lo == b.Hi)
                    continue;
                double score = double(b.Count);
                if (byVolume)
                    for (int axis = 0; axis < 3; ++axis)
                        score *= b.Hi[axis] - b.Lo[axis] + 1;
                if (score > bestScore)
                    bestScore = score, best = int(i);
            }
            // Every box is down to a single bin, so the palette ends up with fewer colours than
            // asked.
            if (best < 0)
                break;
            TBox low, high;
            if (!Split(boxes[size_t(best)], low, high))
                break;
            // The split box is replaced in place by its lower half, and the upper half goes to the
            // end.
            boxes[size_t(best)] = low;
            boxes.push_back(high);
        }
        QList<QRgb> palette;
        for (const TBox &b : boxes)
            palette.append(Mean(b));
        return palette;
    }

private:
    // Calls f with the coordinates and bin index of every bin inside the inclusive bounds, using
    // BinOf's layout for the index.
    template<class F> void ForEachBin(const TBox &b, F f) const
    {
        for (int r = b.Lo[0]; r <= b.Hi[0]; ++r)
            for (int g = b.Lo[1]; g <= b.Hi[1]; ++g)
                for (int bl = b.Lo[2]; bl <= b.Hi[2]; ++bl)
                    f(r, g, bl, (r << 10) | (g << 5) | bl);
    }

    // Tightens the box to its non-empty bins; false when it holds none.
    bool Shrink(TBox &b) const
    {
        // Starts inverted, with Lo above any coordinate and Hi below, so the first non-empty bin
        // sets both bounds.
        TBox tight { { HistogramSide, HistogramSide, HistogramSide }, { -1, -1, -1 } };
        ForEachBin(b, [&](int r, int g, int bl, int bin) {
            if (!FCount[size_t(bin)])
                return;
            const int c[3] = { r, g, bl };
            for (int axis = 0; axis < 3; ++axis) {
                tight.Lo[axis] = std::min(tight.Lo[axis], c[axis]);
                tight.Hi[axis] = std::max(tight.Hi[axis], c[axis]);
            }
            tight.Count += FCount[size_t(bin)];
        });
        if (!tight.Count)
            return false;
        b = tight;
        return true;
    }

    // Cuts along the widest axis where half the pixels lie on either side.
    bool Split(const TBox &box, TBox &low, TBox &high) const
    {
        // The widest axis of a box that is not a single bin spans at least two planes, so a cut
        // always exists.
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (box.Hi[a] - box.Lo[a] > box.Hi[axis] - box.Lo[axis])
                axis = a;
        // Pixel count of each plane across the chosen axis.
        std::array<uint64_t, HistogramSide> plane {};
        ForEachBin(box, [&](int r, int g, int bl, int bin) {
            const int c[3] = { r, g, bl };
            plane[size_t(c[axis])] += FCount[size_t(bin)];
        });
        uint64_t below = 0;
        int cut = box.Lo[axis];
        // Stops at the first plane where the pixels up to and including it reach half the box.
        // E.g. planes holding 10, 1 and 10 pixels: after the second plane below is 11, and 22 >=
        // 21, so the cut falls there.
        for (; cut < box.Hi[axis]; ++cut) {
            below += plane[size_t(cut)];
            if (below * 2 >= box.Count)
                break;
        }
        // When no break happens, cut reaches Hi; clamping leaves the highest plane to the upper
        // half.
        cut = std::min(cut, box.Hi[axis] - 1); // both halves keep at least one plane
        low = box, high = box;
        low.Hi[axis] = cut;
        high.Lo[axis] = cut + 1;
        // Because the box is tight, the low half keeps its non-empty lowest plane and the high
        // half its non-empty highest plane, so both shrinks succeed.
        return Shrink(low) && Shrink(high);
    }

    QRgb Mean(const TBox &b) const
    {
        uint64_t sum[3] = {};
        ForEachBin(b, [&](int, int, int, int bin) {
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += FSum[size_t(bin)][size_t(ch)];
        });
        const uint64_t n = b.Count;
        // Adding n / 2 before dividing rounds to the nearest value; n is non-zero because every
        // box is tight.
        return qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n));
    }

    // One slot per bin, 32768 in all, indexed as BinOf gives.
    std::vector<uint64_t> FCount = std::vector<uint64_t>(HistogramSide * HistogramSide * HistogramSide);
    std::vector<std::array<uint64_t, 3>> FSum
        = std::vector<std::array<uint64_t, 3>>(HistogramSide * HistogramSide * HistogramSide);
};

// The nearest palette colour (squared RGB distance). The palette is sorted by
// green so that a search can stop once green alone is farther than the best.
class TNearestColour
{
public:
    // Each entry keeps its index in the caller's palette, because sorting reorders the entries.
    explicit TNearestColour(const QList<QRgb> &palette)
    {
        for (int i = 0; i < palette.size(); ++i)
            FEntries.push_back({ palette[i], i });
        std::sort(FEntries.begin(), FEntries.end(),
            [](const TEntry &a, const TEntry &b) { return qGreen(a.Colour) < qGreen(b.Colour); });
    }

    int IndexOf(QRgb c) const
    {
        // The first entry whose green is not below the target's; the scan goes up from here, then
        // down from the entry just before it.
        const auto start = std::lower_bound(FEntries.begin(), FEntries.end(), qGreen(c),
            [](const TEntry &e, int green) { return qGreen(e.Colour) < green; });
        int best = 0, bestDistance = INT_MAX;
        auto consider = [&](const TEntry &e) {
            const int dg = qGreen(c) - qGreen(e.Colour);
            // An entry whose green difference alone reaches the best distance ends the scan in
            // that direction, since every later entry there differs in green still more.
            if (dg * dg >= bestDistance)
                return false;
            const int dr = qRed(c) - qRed(e.Colour), db = qBlue(c) - qBlue(e.Colour);
            const int distance = dr * dr + dg * dg + db * db;
            // Only a strictly smaller distance replaces the best, so on a tie the entry considered
            // first wins.
            if (distance < bestDistance)
                bestDistance = distance, best = e.Index;
            return true;
        };
        for (auto up = start; up != FEntries.end() && consider(*up); ++up) { }
        for (auto down = start; down != FEntries.begin() && consider(*(down - 1)); --down) { }
        return best;
    }

private:
    struct TEntry
    {
        QRgb Colour;
        int Index;
    };
    std::vector<TEntry> FEntries;
};

// Alpha 0 to 127 takes the transparent index; 128 to 255 counts as opaque.
bool IsTransparent(QRgb c)
{
    return qAlpha(c) < 128;
}

} // namespace

// Reads records up to the first image, skipping each extension with all its sub-blocks; on failure
// giflib's error code on the handle becomes the exception text.
QImage DecodeGif(QByteArrayView data)
{
    TGifInput input { reinterpret_cast<const uint8_t *>(data.data()), size_t(data.size()), 0 };
    int error = 0;
    TGifReaderPtr gif(DGifOpen(&input, GifRead, &error));
    if (!gif)
        Fail(error);
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            Fail(gif->Error);
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                Fail(gif->Error);
            return ReadFirstImage(gif.get());
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                Fail(gif->Error);
            // DGifGetExtensionNext sets block to null after the last sub-block.
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    Fail(gif->Error);
            break;
        }
        // RaiseInvalid does not return, so neither case falls through.
        case TERMINATE_RECORD_TYPE:
            RaiseInvalid(Gif, QStringLiteral("the file holds no image"));
        default:
            RaiseInvalid(Gif, QStringLiteral("unknown record"));
        }
    }
}

// Writes one frame covering the whole screen, with a Graphics Control Extension only when some
// pixel is transparent.
QByteArray EncodeGif(const QImage &image)
{
    const int width = image.width(), height = image.height();
    // GIF stores both dimensions in 16 bits.
    if (width > 65535 || height > 65535)
        RaiseInvalid(Gif, QStringLiteral("the picture is too large for GIF"));
    // Format_ARGB32 is not premultiplied, so translucent pixels keep their colour channels at full
    // value.
    const QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const bool alpha = pixels.hasAlphaChannel();
    auto pixelAt = [&](int x, int y) { return reinterpret_cast<const QRgb *>(pixels.constScanLine(y))[x]; };

    // Exact colours while there are few enough, else the quantised palette.
    bool transparent = false;
    QHash<QRgb, int> index; // colour (alpha dropped) -> palette index
    QList<QRgb> palette;
    bool exact = true;
    // The outer condition ends the scan as soon as a 257th distinct colour turns up.
    for (int y = 0; y < height && exact; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixelAt(x, y);
            if (alpha && IsTransparent(c)) {
                transparent = true;
                continue;
            }
            // Alpha is forced to 255 so keys compare on colour alone.
            const QRgb rgb = c | 0xFF000000u;
            if (index.contains(rgb))
                continue;
            if (palette.size() == 256) {
                exact = false;
                break;
            }
            index.insert(rgb, int(palette.size()));
            palette.append(rgb);
        }
    // The transparent index takes the slot after the colours, so 256 exact colours leave no room
    // for it.
    if (exact && transparent && palette.size() == 256)
        exact = false; // no room left for the transparent index
    // Every pixel is scanned again because the exact scan may have stopped early; one slot is kept
    // back for transparency when needed.
    if (!exact) {
        TQuantiser quantiser;
        transparent = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb c = pixelAt(x, y);
                if (alpha && IsTransparent(c))
                    transparent = true;
                else
                    quantiser.Add(c);
            }
        palette = quantiser.Palette(transparent ? 255 : 256);
        // From here the hash caches each colour's nearest palette index, filled as pixels are
        // written.
        index.clear();
    }
    const TNearestColour nearest(palette);
    const int transparentIndex = transparent ? int(palette.size()) : -1;
    if (transparent)
        palette.append(qRgb(255, 255, 255)); // what viewers without transparency show
    // Only a picture with no pixels at all reaches this with an empty palette, and the colour map
    // still needs an entry.
    if (palette.isEmpty())
        palette.append(qRgb(0, 0, 0));

    // Smallest power of two that holds the palette, at least 2 entries. E.g. 5 colours give bits 3
    // and an 8-entry map whose last three entries are black.
    int bits = 1;
    while ((1 << bits) < palette.size())
        ++bits;
    std::unique_ptr<ColorMapObject, TMapFree> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map)
        RaiseInvalid(Gif, QStringLiteral("not enough memory"));
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType { GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c)) };
    }

    QByteArray out;
    int error = 0;
    std::unique_ptr<GifFileType, TGifWriterClose> gif(EGifOpen(&out, GifWrite, &error));
    if (!gif)
        Fail(error);
    // A true argument asks for the GIF89 version, which the extension written below belongs to.
    EGifSetGifVersion(gif.get(), transparent);
    if (EGifPutScreenDesc(gif.get(), width, height, bits, 0, map.get()) == GIF_ERROR)
        Fail(gif->Error);
    if (transparent) {
        // Only the transparent colour matters here; a single frame needs no delay or disposal.
        GraphicsControlBlock control {};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = 0;
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
            Fail(gif->Error);
    }
    // Covers the whole screen, not interlaced and without a local map, so pixels index the screen
    // map.
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        Fail(gif->Error);

    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixelAt(x, y);
            if (transparent && IsTransparent(c)) {
                line[size_t(x)] = GifPixelType(transparentIndex);
                continue;
            }
            const QRgb rgb = c | 0xFF000000u;
            // With exact colours every opaque colour is already in the hash; with a quantised
            // palette each new colour is searched once and then cached.
            auto found = index.constFind(rgb);
            if (found == index.constEnd())
                found = index.insert(rgb, nearest.IndexOf(rgb));
            line[size_t(x)] = GifPixelType(*found);
        }
        if (EGifPutLine(gif.get(), line.data(), width) == GIF_ERROR)
            Fail(gif->Error);
    }
    // Released first so the deleter cannot close the handle a second time; closing finishes the
    // stream through GifWrite and its error is checked.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR)
        Fail(error);
    return out;
}

} // namespace BitmapCodecs
