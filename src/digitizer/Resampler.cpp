#include "digitizer/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;

double KernelSupport(TResampleKernel kernel)
{
    switch (kernel) {
    case TResampleKernel::Box:
        return 0.5;
    case TResampleKernel::Linear:
        return 1;
    case TResampleKernel::Cubic:
        return 2;
    }
    return 0.5;
}

double KernelValue(TResampleKernel kernel, double x)
{
    switch (kernel) {
    case TResampleKernel::Box:
        return x >= -0.5 && x < 0.5 ? 1 : 0;
    case TResampleKernel::Linear:
        x = std::abs(x);
        return x < 1 ? 1 - x : 0;
    case TResampleKernel::Cubic: {
        constexpr double A = -0.5;
        x = std::abs(x);
        if (x < 1)
            return ((A + 2) * x - (A + 3)) * x * x + 1;
        if (x < 2)
            return ((A * x - 5 * A) * x + 8 * A) * x - 4 * A;
        return 0;
    }
    }
    return 0;
}

// The taps of one axis: for each output sample, the first source sample and
// its fixed-point weights (summing to WeightOne).
struct TTaps
{
    std::vector<int> First;
    std::vector<int> Count;
    std::vector<int> Offset; // into Weights
    std::vector<int16_t> Weights;
};

TTaps MakeTaps(int sourceLength, int outputLength, TResampleKernel kernel)
{
    TTaps taps;
    taps.First.resize(outputLength);
    taps.Count.resize(outputLength);
    taps.Offset.resize(outputLength);
    const double scale = double(outputLength) / sourceLength;
    const double filterScale = std::min(scale, 1.0);
    const double support = KernelSupport(kernel) / filterScale;
    std::vector<double> weights;
    for (int i = 0; i < outputLength; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int first = std::max(0, int(std::ceil(centre - support)));
        int last = std::min(sourceLength - 1, int(std::floor(centre + support)));
        weights.clear();
        double sum = 0;
        for (int k = first; k <= last; ++k) {
            const double w = KernelValue(kernel, (k - centre) * filterScale);
            weights.push_back(w);
            sum += w;
        }
        // Drop zero taps at both ends; when nothing is left, the nearest sample.
        int lo = 0, hi = int(weights.size()) - 1;
        while (lo <= hi && weights[lo] == 0)
            ++lo;
        while (hi >= lo && weights[hi] == 0)
            --hi;
        taps.Offset[i] = int(taps.Weights.size());
        if (lo > hi || sum == 0) {
            taps.First[i] = std::clamp(int(std::lround(centre)), 0, sourceLength - 1);
            taps.Count[i] = 1;
            taps.Weights.push_back(WeightOne);
            continue;
        }
        taps.First[i] = first + lo;
        taps.Count[i] = hi - lo + 1;
        int total = 0;
        for (int k = lo; k <= hi; ++k) {
            const int w = int(std::lround(weights[k] / sum * WeightOne));
            taps.Weights.push_back(int16_t(w));
            total += w;
        }
        // The rounding remainder goes to the largest weight, so flat areas stay exact.
        int best = taps.Offset[i];
        for (int k = taps.Offset[i]; k < int(taps.Weights.size()); ++k)
            if (taps.Weights[k] > taps.Weights[best])
                best = k;
        taps.Weights[best] = int16_t(taps.Weights[best] + (WeightOne - total));
    }
    return taps;
}

inline uint8_t ClampToByte(int value)
{
    value = (value + WeightOne / 2) >> WeightBits;
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The hot loops, built for AVX2 as well where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define QV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_VECTOR_CLONES
#endif

// One output row's vertical pass: the weighted sum of `count` source rows of
// `bytes` bytes each, back to bytes.
QV_VECTOR_CLONES
void VerticalPass(const uint8_t *const *rows, const int16_t *weights, int count, int bytes, int32_t *sums,
    uint8_t *out)
{
    for (int j = 0; j < bytes; ++j)
        sums[j] = 0;
    for (int k = 0; k < count; ++k) {
        const uint8_t *row = rows[k];
        const int32_t w = weights[k];
        for (int j = 0; j < bytes; ++j)
            sums[j] += w * int32_t(row[j]);
    }
    for (int j = 0; j < bytes; ++j)
        out[j] = ClampToByte(sums[j]);
}

QV_VECTOR_CLONES
void HorizontalPass(const uint8_t *row, const TTaps &taps, int width, bool premultiplied, uint32_t *out)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t *p = row + size_t(taps.First[x]) * 4;
        const int16_t *w = taps.Weights.data() + taps.Offset[x];
        const int count = taps.Count[x];
        int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int k = 0; k < count; ++k, p += 4) {
            const int32_t wk = w[k];
            s0 += wk * p[0];
            s1 += wk * p[1];
            s2 += wk * p[2];
            s3 += wk * p[3];
        }
        uint8_t b = ClampToByte(s0), g = ClampToByte(s1), r = ClampToByte(s2), a = ClampToByte(s3);
        if (premultiplied) {
            // The cubic's overshoot must not leave a colour above its alpha.
            b = std::min(b, a);
            g = std::min(g, a);
            r = std::min(r, a);
        }
        out[x] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
    }
}

} // namespace

QImage ResampleImage(const QImage &picture, const QRect &source, QSize size, TResampleKernel kernel)
{
    const QRect part = source & picture.rect();
    if (part.isEmpty() || size.isEmpty())
        return QImage();
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    QImage result(size, premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (result.isNull())
        return result;

    const TTaps columns = MakeTaps(part.width(), size.width(), kernel);
    const TTaps rows = MakeTaps(part.height(), size.height(), kernel);
    const int bytes = part.width() * 4;
    std::vector<int32_t> sums(bytes);
    std::vector<uint8_t> line(bytes);
    std::vector<const uint8_t *> sourceRows;
    for (int y = 0; y < size.height(); ++y) {
        const int count = rows.Count[y];
        sourceRows.resize(count);
        for (int k = 0; k < count; ++k)
            sourceRows[k] = picture.constScanLine(part.top() + rows.First[y] + k) + size_t(part.left()) * 4;
        VerticalPass(sourceRows.data(), rows.Weights.data() + rows.Offset[y], count, bytes, sums.data(), line.data());
        HorizontalPass(line.data(), columns, size.width(), premultiplied, reinterpret_cast<uint32_t *>(result.scanLine(y)));
    }
    return result;
}
