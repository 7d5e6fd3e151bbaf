// PNG through libpng. libpng reports errors by longjmp, so the functions that
// hold a setjmp point keep only plain C data and objects made before it; every
// error, ours included, travels as a message in the state and becomes our
// exception once libpng has been cleaned up.

#include "library/BitmapCodecs.h"
#include "library/BitmapLoader.h"

#include <cstdlib>
#include <cstring>
#include <png.h>

namespace BitmapCodecs {

namespace {

const char *const Png = "PNG";

struct TPngState
{
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    // Reading: the input and how far it is read.
    const uint8_t *Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    // Writing: a malloc'd buffer, as a growing QByteArray could throw across libpng.
    char *Out = nullptr;
    size_t OutSize = 0;
    size_t OutCapacity = 0;
    char Message[256] = {};
};

void PngError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<TPngState *>(png_get_error_ptr(png));
    std::snprintf(state->Message, sizeof state->Message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp)
{
    // Ancillary damage (bad CRC of a text chunk and the like) does not stop the picture.
}

void PngRead(png_structp png, png_bytep out, size_t count)
{
    auto *state = static_cast<TPngState *>(png_get_io_ptr(png));
    if (count > state->Size - state->Pos)
        png_error(png, "the file is truncated");
    std::memcpy(out, state->Data + state->Pos, count);
    state->Pos += count;
}

void PngWrite(png_structp png, png_bytep data, size_t count)
{
    auto *state = static_cast<TPngState *>(png_get_io_ptr(png));
    if (count > state->OutCapacity - state->OutSize) {
        size_t capacity = std::max<size_t>(state->OutCapacity * 2, 65536);
        while (capacity - state->OutSize < count)
            capacity *= 2;
        char *grown = static_cast<char *>(std::realloc(state->Out, capacity));
        if (!grown)
            png_error(png, "not enough memory");
        state->Out = grown;
        state->OutCapacity = capacity;
    }
    std::memcpy(state->Out + state->OutSize, data, count);
    state->OutSize += count;
}

void PngFlush(png_structp) { }

// Decodes into image (left null when the header is refused); false with
// state.Message on any error.
bool ReadPng(TPngState &state, QImage &image)
{
    png_structp png = state.Png;
    png_infop info = state.Info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_user_limits(png, MaxBitmapSide, MaxBitmapSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (const char *problem = BitmapSizeProblem(width, height))
        png_error(png, problem);

    const int colorType = png_get_color_type(png, info);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png); // palette and low bit depths to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // QImage's 32-bit pixels are 0xAARRGGBB words in memory order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
    if (alpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected pixel layout");

    image = QImage(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        png_error(png, "not enough memory");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, image.scanLine(int(y)), nullptr);
    png_read_end(png, nullptr);

    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER)
        SetResolution(image, resX, resY);
    return true;
}

bool WritePng(TPngState &state, const QImage &image)
{
    png_structp png = state.Png;
    png_infop info = state.Info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    const bool alpha = image.format() == QImage::Format_ARGB32;
    png_set_write_fn(png, &state, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
        alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(
            png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // drops the unused byte
#else
    if (alpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    return true;
}

} // namespace

QImage DecodePng(QByteArrayView data)
{
    TPngState state;
    state.Data = reinterpret_cast<const uint8_t *>(data.data());
    state.Size = size_t(data.size());
    if (state.Size < 8 || png_sig_cmp(state.Data, 0, 8) != 0)
        RaiseInvalid(Png, QStringLiteral("not a PNG file"));

    state.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (state.Png)
        state.Info = png_create_info_struct(state.Png);
    if (!state.Info) {
        png_destroy_read_struct(&state.Png, nullptr, nullptr);
        RaiseInvalid(Png, QStringLiteral("not enough memory"));
    }
    png_set_read_fn(state.Png, &state, PngRead);

    QImage image;
    const bool ok = ReadPng(state, image);
    png_destroy_read_struct(&state.Png, &state.Info, nullptr);
    if (!ok)
        RaiseInvalid(Png, QString::fromLatin1(state.Message));
    return image;
}

QByteArray EncodePng(const QImage &image)
{
    TPngState state;
    state.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (state.Png)
        state.Info = png_create_info_struct(state.Png);
    if (!state.Info) {
        png_destroy_write_struct(&state.Png, nullptr);
        RaiseInvalid(Png, QStringLiteral("not enough memory"));
    }

    const bool ok = WritePng(state, image);
    png_destroy_write_struct(&state.Png, &state.Info);
    QByteArray result;
    if (ok)
        result = QByteArray(state.Out, qsizetype(state.OutSize));
    std::free(state.Out);
    if (!ok)
        RaiseInvalid(Png, QString::fromLatin1(state.Message));
    return result;
}

} // namespace BitmapCodecs
