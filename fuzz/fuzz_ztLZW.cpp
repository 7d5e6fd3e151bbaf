// The LZW decoder on arbitrary streams (data or an ELZWError, nothing else),
// and the encoder and decoder on arbitrary data (the data comes back).

#include "library/LZWEncoder.h"
#include "library/ztLZW.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    TLZW lzw;
    // A few bytes of codes can describe gigabytes; keep each run small.
    lzw.SetMaxOutputSize(4 << 20);
    try {
        const QByteArray out = lzw.Decompress(input);
        if (out.isEmpty())
            __builtin_trap();
    } catch (const ELZWError &) { }
    if (!input.isEmpty() && lzw.Decompress(TLZWEncoder::Compress(input)) != input)
        __builtin_trap();
    return 0;
}
