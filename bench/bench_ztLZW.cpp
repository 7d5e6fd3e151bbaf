// LZW decoding against zlib inflate on the same library-like data: cell by
// cell, as the container unpacks them, and as one large stream.

#include "LibraryLikeData.h"
#include "PeerRatio.h"
#include "library/LZWEncoder.h"
#include "library/ztLZW.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <zlib.h>

namespace {

// Total amount of library-like input requested, 50 << 20 = 52,428,800 bytes (50 MiB).
constexpr qint64 DataSize = 50 << 20;

// One piece of input packed both ways; Size is the unpacked length, which serves both as the
// expected decoder result and as the output buffer size for zlib.
struct TPacked
{
    QByteArray Lzw;
    QByteArray Zlib;
    qint64 Size;
};

QByteArray ZlibCompress(const QByteArray &data)
{
    // compressBound gives the worst-case output size; compress2 then sets size to the bytes
    // actually written, and the buffer is cut down to that.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
        uLong(data.size()), Z_BEST_COMPRESSION);
    out.truncate(qsizetype(size));
    return out;
}

TPacked Pack(const QByteArray &data)
{
    return { TLZWEncoder::Compress(data), ZlibCompress(data), data.size() };
}

struct TData
{
    std::vector<TPacked> Cells;
    TPacked Whole;
    qint64 Total = 0;
};

const TData &Data()
{
    // A function-local static is built once, on the first call, so compression and file generation
    // happen before any timed loop. Each benchmark calls Data() ahead of its loop.
    static const TData data = [] {
        TData d;
        QByteArray whole;
        qint64 lzw = 0, zlib = 0;
        for (const TBenchFile &file : LibraryLikeFiles(DataSize)) {
            d.Cells.push_back(Pack(file.Data));
            d.Total += file.Data.size();
            lzw += d.Cells.back().Lzw.size();
            zlib += d.Cells.back().Zlib.size();
            // The concatenation of all cells, so the Whole benchmarks decode exactly the same
            // bytes as the Cells benchmarks, only as one stream; Whole.Size therefore equals
            // Total.
            whole += file.Data;
        }
        d.Whole = Pack(whole);
        // Goes to stderr, which keeps the benchmark's own output apart.
        std::fprintf(stderr,
            "data: %zu cells, %lld bytes; per cell LZW %lld, zlib %lld bytes; whole LZW %lld, zlib %lld bytes\n",
            d.Cells.size(), (long long)d.Total, (long long)lzw, (long long)zlib, (long long)d.Whole.Lzw.size(),
            (long long)d.Whole.Zlib.size());
        return d;
    }();
    return data;
}

qint64 DecodeLzw(const TPacked &packed)
{
    TLZW lzw;
    const QByteArray out = lzw.Decompress(packed.Lzw);
    // Keeps the compiler from dropping a decode whose only visible use is its size.
    benchmark::DoNotOptimize(out.constData());
    return out.size();
}

// As the container inflates: the output sized by the cell's unpacked size.
qint64 Inflate(const TPacked &packed)
{
    QByteArray out(qsizetype(packed.Size), Qt::Uninitialized);
    // uncompress reads this as the buffer capacity and overwrites it with the bytes produced. A
    // stream that would produce more than Size bytes fails and throws.
    uLongf size = uLongf(packed.Size);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
            reinterpret_cast<const Bytef *>(packed.Zlib.constData()), uLong(packed.Zlib.size()))
        != Z_OK)
        throw std::runtime_error("inflate failed");
    benchmark::DoNotOptimize(out.constData());
    return qint64(size);
}

// The decoder is a template argument, so one loop times both LZW and zlib. Counting bytes as
// iterations × Total makes bytes_per_second comparable between the two.
template<qint64 (*Decode)(const TPacked &)> void BM_Cells(benchmark::State &state)
{
    const TData &data = Data();
    for (auto _ : state)
        for (const TPacked &cell : data.Cells)
            if (Decode(cell) != cell.Size)
                state.SkipWithError("wrong size");
    state.SetBytesProcessed(state.iterations() * data.Total);
}

template<qint64 (*Decode)(const TPacked &)> void BM_Whole(benchmark::State &state)
{
    const TData &data = Data();
    for (auto _ : state)
        if (Decode(data.Whole) != data.Whole.Size)
            state.SkipWithError("wrong size");
    state.SetBytesProcessed(state.iterations() * data.Whole.Size);
}

} // namespace

// These names must match the pairs given to RunWithPeerRatios in main.
BENCHMARK(BM_Cells<DecodeLzw>)->Name("Cells/LZW")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells<Inflate>)->Name("Cells/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whole<DecodeLzw>)->Name("Whole/LZW")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whole<Inflate>)->Name("Whole/zlib")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Each LZW benchmark is paired with its zlib counterpart on the bytes_per_second counter.
    return RunWithPeerRatios(argc, argv,
        { { "Cells/LZW", "Cells/zlib", "bytes_per_second" }, { "Whole/LZW", "Whole/zlib", "bytes_per_second" } });
}
