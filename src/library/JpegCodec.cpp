// JPEG through libjpeg(-turbo). libjpeg's default error handler ends the
// process and prints warnings; ours keeps the message and longjmps back, so
// the functions holding a setjmp point keep only plain C data and objects
// made before it. Running out of input is an error (libjpeg's own memory
// source would invent an end and show a grey remainder).

#include "library/BitmapCodecs.h"
#include "library/BitmapLoader.h"

// jpeglib.h needs size_t and FILE declared first.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>

namespace BitmapCodecs {

namespace {

// Format name passed to every RaiseInvalid call in this file.
const char *const Jpeg = "JPEG";

// Progressive files may hold any number of scans; real ones have a dozen.
constexpr int MaxScans = 500;
// 512 MiB, the limit handed to libjpeg's memory manager for each decode.
constexpr long MaxDecoderMemory = 512L << 20;

// Manager must stay the first member, because the handlers cast cinfo->err, which points at
// Manager, to the whole struct. Message holds the text of the last error.
struct TJpegError
{
    jpeg_error_mgr Manager;
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX + 64];
};

// Takes the place of libjpeg's error_exit, which would end the process: it formats the message and
// jumps back to the setjmp in ReadJpeg or WriteJpeg.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    auto *error = reinterpret_cast<TJpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->Message);
    std::longjmp(error->Jump, 1);
}

// Reports this file's own errors the same way; snprintf cuts the text to fit the buffer.
[[noreturn]] void JpegFail(j_common_ptr cinfo, const char *message)
{
    auto *error = reinterpret_cast<TJpegError *>(cinfo->err);
    std::snprintf(error->Message, sizeof error->Message, "%s", message);
    std::longjmp(error->Jump, 1);
}

void JpegEmitMessage(j_common_ptr, int)
{
    // Warnings (corrupt but decodable data) and traces are not shown.
}

void JpegOutputMessage(j_common_ptr) { }

// Puts the handlers above in place of libjpeg's standard ones.
void InitError(TJpegError &error)
{
    jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.emit_message = JpegEmitMessage;
    error.Manager.output_message = JpegOutputMessage;
    error.Message[0] = 0;
}

void SourceInit(j_decompress_ptr) { }

// The whole file is in the buffer from the start, so any request for more data means the input ran
// out; ERREXIT jumps away and the return is never reached.
boolean SourceFill(j_decompress_ptr cinfo)
{
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

// Skipping past the buffer counts as the same end of input, and a count of zero or less does
// nothing.
void SourceSkip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    if (size_t(count) > cinfo->src->bytes_in_buffer)
        ERREXIT(cinfo, JERR_INPUT_EOF);
    cinfo->src->next_input_byte += count;
    cinfo->src->bytes_in_buffer -= size_t(count);
}

void SourceTerm(j_decompress_ptr) { }

// libjpeg calls this as it works; it fails a progressive file once the scan number passes
// MaxScans.
void ProgressMonitor(j_common_ptr cinfo)
{
    // Compression uses the same handler type but has no scan counter.
    if (!cinfo->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxScans)
        JpegFail(cinfo, "too many progressive scans");
}

// CMYK from Adobe applications is stored inverted; plain CMYK is not.
void CmykToRgb(uint8_t *row, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        int c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        // The QRgb overwrites the four bytes just read, so the row converts in place. E.g. plain
        // (0, 255, 0, 0) inverts to c 255, m 0, y 255, k 255 and gives qRgb(255, 0, 255).
        reinterpret_cast<QRgb *>(row)[0] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// On each byte order this layout matches QImage::Format_RGB32 in memory, so rows decode straight
// into the image.
constexpr J_COLOR_SPACE PixelSpace = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE PixelSpace = JCS_EXT_XRGB;
#endif

// State for one decode, kept in DecodeJpeg's frame so it outlives a longjmp out of ReadJpeg.
struct TJpegReader
{
    jpeg_decompress_struct Info;
    TJpegError Error;
    jpeg_source_mgr Source;
    jpeg_progress_mgr Progress;
    double DotsPerMetreX = 0, DotsPerMetreY = 0;
};

// Returns false when a handler jumped back, leaving the text in r.Error.Message.
bool ReadJpeg(TJpegReader &r, QByteArrayView data, QImage &image)
{
    j_decompress_ptr cinfo = &r.Info;
    if (setjmp(r.Error.Jump))
        return false;

    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = MaxDecoderMemory;
    r.Source.next_input_byte = reinterpret_cast<const JOCTET *>(data.data());
    r.Source.bytes_in_buffer = size_t(data.size());
    r.Source.init_source = SourceInit;
    r.Source.fill_input_buffer = SourceFill;
    r.Source.skip_input_data = SourceSkip;
    r.Source.resync_to_restart = jpeg_resync_to_restart;
    r.Source.term_source = SourceTerm;
    cinfo->src = &r.Source;
    r.Progress.progress_monitor = ProgressMonitor;
    cinfo->progress = &r.Progress;

    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        JpegFail(reinterpret_cast<j_common_ptr>(cinfo), "the file holds no picture");
    // The size is checked before jpeg_start_decompress allocates buffers for the picture.
    if (const char *problem = BitmapSizeProblem(cinfo->image_width, cinfo->image_height))
        JpegFail(reinterpret_cast<j_common_ptr>(cinfo), problem);
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    // CMYK and YCCK both come out as four-byte CMYK and are converted row by row below.
    cinfo->out_color_space = cmyk ? JCS_CMYK : PixelSpace;
    jpeg_start_decompress(cinfo);
    // Both output spaces give four bytes per pixel; any other width or layout would not fit the
    // Format_RGB32 rows.
    if (cinfo->output_components != 4 || cinfo->output_width != cinfo->image_width
        || cinfo->output_height != cinfo->image_height)
        JpegFail(reinterpret_cast<j_common_ptr>(cinfo), "unexpected pixel layout");

    image = QImage(int(cinfo->output_width), int(cinfo->output_height), QImage::Format_RGB32);
    if (image.isNull())
        JpegFail(reinterpret_cast<j_common_ptr>(cinfo), "not enough memory");
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = image.scanLine(int(cinfo->output_scanline));
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            JpegFail(reinterpret_cast<j_common_ptr>(cinfo), "the file is truncated");
        if (cmyk)
            CmykToRgb(row, cinfo->output_width, cinfo->saw_Adobe_marker);
    }
    // JFIF unit 1 means dots per inch and 2 dots per centimetre; any other unit leaves both values
    // at 0. E.g. 300 dpi gives 300 / 0.0254, about 11811 dots per metre.
    if (cinfo->saw_JFIF_marker && cinfo->density_unit == 1)
        r.DotsPerMetreX = cinfo->X_density / 0.0254, r.DotsPerMetreY = cinfo->Y_density / 0.0254;
    else if (cinfo->saw_JFIF_marker && cinfo->density_unit == 2)
        r.DotsPerMetreX = cinfo->X_density * 100.0, r.DotsPerMetreY = cinfo->Y_density * 100.0;
    jpeg_finish_decompress(cinfo);
    return true;
}

struct TJpegWriter
{
    jpeg_compress_struct Info;
    TJpegError Error;
    unsigned char *Out = nullptr;
    unsigned long OutSize = 0;
};

// Uses the same jump scheme as ReadJpeg; the rows must already be in Format_RGB32.
bool WriteJpeg(TJpegWriter &w, const QImage &image, int quality)
{
    j_compress_ptr cinfo = &w.Info;
    if (setjmp(w.Error.Jump))
        return false;

    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &w.Out, &w.OutSize);
    cinfo->image_width = JDIMENSION(image.width());
    cinfo->image_height = JDIMENSION(image.height());
    cinfo->input_components = 4;
    cinfo->in_color_space = PixelSpace;
    jpeg_set_defaults(cinfo);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->density_unit = 2; // dots per centimetre
    // Dots per metre rounded to dots per centimetre and clamped to JFIF's 16-bit range. E.g. 11811
    // gives (11811 + 50) / 100 = 118.
    cinfo->X_density = UINT16(std::clamp((image.dotsPerMeterX() + 50) / 100, 1, 65535));
    cinfo->Y_density = UINT16(std::clamp((image.dotsPerMeterY() + 50) / 100, 1, 65535));
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // The const_cast only fits libjpeg's row type.
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

QImage DecodeJpeg(QByteArrayView data)
{
    // Zeroed, so destroying is safe even when creating failed.
    TJpegReader reader {};
    // The error manager is set up before ReadJpeg creates the decompressor, which reports its
    // errors through it.
    InitError(reader.Error);
    reader.Info.err = &reader.Error.Manager;
    QImage image;
    const bool ok = ReadJpeg(reader, data, image);
    // Destroyed on both paths before any exception is raised.
    jpeg_destroy_decompress(&reader.Info);
    if (!ok)
        RaiseInvalid(Jpeg, QString::fromLatin1(reader.Error.Message));
    SetResolution(image, reader.DotsPerMetreX, reader.DotsPerMetreY);
    return image;
}

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    TJpegWriter writer {};
    InitError(writer.Error);
    writer.Info.err = &writer.Error.Manager;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const bool ok = WriteJpeg(writer, pixels, quality);
    jpeg_destroy_compress(&writer.Info);
    QByteArray result;
    // The buffer from jpeg_mem_dest is copied on success, then freed with std::free on success and
    // failure alike.
    if (ok)
        result = QByteArray(reinterpret_cast<const char *>(writer.Out), qsizetype(writer.OutSize));
    std::free(writer.Out);
    if (!ok)
        RaiseInvalid(Jpeg, QString::fromLatin1(writer.Error.Message));
    return result;
}

} // namespace BitmapCodecs
