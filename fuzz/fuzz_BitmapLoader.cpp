// The picture loader on arbitrary bytes: every decoder is reached by content
// (BMP, JPEG, PNG and GIF signatures; anything else goes to the BMP decoder).
// A decoded picture that is small enough is saved again in a format chosen by
// the input and must load back: our own encoders have to give valid files.

#include "library/BitmapLoader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer input;
    input.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    input.open(QIODevice::ReadOnly);
    QImage image;
    try {
        LoadBitmap32FromStream(image, input);
    } catch (const EInvalidGraphic &) {
        return 0;
    }
    if (image.isNull() || int64_t(image.width()) * image.height() > 4096)
        return 0;

    const auto format = TImageFormat(1 + (size ? data[size - 1] : 0) % 4);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    SaveBitmapToStream(image, output, format);
    output.close();
    output.open(QIODevice::ReadOnly);
    QImage again;
    try {
        LoadBitmapFromStream(again, output);
    } catch (const EInvalidGraphic &e) {
        std::fprintf(stderr, "saved picture does not load: %s\n", e.what());
        std::abort();
    }
    if (again.size() != image.size()) {
        std::fprintf(stderr, "saved picture changed its size\n");
        std::abort();
    }
    return 0;
}
