// The binary curve reader on arbitrary bytes: it either refuses them with a
// format error or yields a curve that evaluates and round-trips exactly.

#include "FuzzCurve.h"
#include "model/SplineBinary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<TSplineBinary> curve;
    try {
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        curve = std::make_unique<TSplineBinary>();
        curve->LoadFromStream(stream);
    } catch (const SplineFileFormatException &) {
        return 0; // the only error this reader raises
    }
    // The binary form is exact: the same bytes come back, up to the records read.
    const QByteArray saved = FuzzSaved(*curve);
    FuzzCheck(saved.size() == 19 + 48 * qsizetype(curve->Count()));
    if (bytes.startsWith("ZTpl2"))
        FuzzCheck(saved.mid(5, 12) == bytes.mid(5, 12) && saved.mid(19) == bytes.mid(19, saved.size() - 19));
    FuzzEvaluate(*curve);
    FuzzRoundTrip(*curve);
    return 0;
}
