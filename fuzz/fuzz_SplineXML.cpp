// The XML curve reader on arbitrary bytes: it either refuses them (format or
// number conversion error) or yields a curve that evaluates and whose written
// form reads back to the same text.

#include "FuzzCurve.h"
#include "model/SplineXML.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<TSplineXML> curve = FuzzLoad<TSplineXML>(bytes);
    if (!curve)
        return 0;
    FuzzEvaluate(*curve);
    FuzzRoundTrip(*curve);
    return 0;
}
