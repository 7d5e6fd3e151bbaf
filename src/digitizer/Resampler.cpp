#include "digitizer/Resampler.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Output sample i is centred on source position start + i * step (source
// sample k is centred on k).
TTaps MakeTaps(int sourceLength, int outputLength, double start, double step, TResampleKernel kernel)
{
    TTaps taps;
    taps.First.resize(outputLength);
    taps.Count.resize(outputLength);
    taps.Offset.resize(outputLength);
    const double filterScale = std::min(1 / step, 1.0);
    const double support = KernelSupport(kernel) / filterScale;
    std::vector<double> weights;
    for (int i = 0; i < outputLength; ++i) {
        const double centre = start + i * step;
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
// `bytes` bytes each, back to bytes. With SSE2, two rows per step through
// 16-bit products.
QV_VECTOR_CLONES
void VerticalPass(const uint8_t *const *rows, const int16_t *weights, int count, int bytes, int32_t *sums, uint8_t *out)
{
    for (int j = 0; j < bytes; ++j)
        sums[j] = 0;
    int k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const int wide = bytes & ~15;
    for (; k + 1 < count; k += 2) {
        const uint8_t *a = rows[k], *b = rows[k + 1];
        const __m128i w
            = _mm_set1_epi32(int32_t(uint16_t(weights[k])) | int32_t(uint32_t(uint16_t(weights[k + 1])) << 16));
        for (int j = 0; j < wide; j += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + j));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + j));
            const __m128i lo = _mm_unpacklo_epi8(va, vb), hi = _mm_unpackhi_epi8(va, vb);
            __m128i *s = reinterpret_cast<__m128i *>(sums + j);
            _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w)));
            _mm_storeu_si128(
                s + 1, _mm_add_epi32(_mm_loadu_si128(s + 1), _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w)));
            _mm_storeu_si128(
                s + 2, _mm_add_epi32(_mm_loadu_si128(s + 2), _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w)));
            _mm_storeu_si128(
                s + 3, _mm_add_epi32(_mm_loadu_si128(s + 3), _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w)));
        }
        for (int j = wide; j < bytes; ++j)
            sums[j] += weights[k] * int32_t(a[j]) + weights[k + 1] * int32_t(b[j]);
    }
#endif
    for (; k < count; ++k) {
        const uint8_t *row = rows[k];
        const int32_t w = weights[k];
        for (int j = 0; j < bytes; ++j)
            sums[j] += w * int32_t(row[j]);
    }
    for (int j = 0; j < bytes; ++j)
        out[j] = ClampToByte(sums[j]);
}

// The horizontal pass: each output pixel from its taps of the row, four
// channels at once. With SSE2, two taps per step through 16-bit products.
void HorizontalPass(const uint8_t *row, const TTaps &taps, int width, bool premultiplied, uint32_t *out)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t *p = row + size_t(taps.First[x]) * 4;
        const int16_t *w = taps.Weights.data() + taps.Offset[x];
        const int count = taps.Count[x];
        int32_t s[4];
        int k = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        __m128i sum = _mm_setzero_si128();
        for (; k + 1 < count; k += 2, p += 8) {
            // b0 b1 g0 g1 r0 r1 a0 a1 as 16-bit values, times w0 w1 pairwise.
            const __m128i pixels = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
            const __m128i paired = _mm_unpacklo_epi8(_mm_unpacklo_epi8(pixels, _mm_srli_si128(pixels, 4)), zero);
            const __m128i weights
                = _mm_set1_epi32(int32_t(uint16_t(w[k])) | int32_t(uint32_t(uint16_t(w[k + 1])) << 16));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(paired, weights));
        }
        if (k < count) {
            const __m128i pixel = _mm_unpacklo_epi16(
                _mm_unpacklo_epi8(
                    _mm_cvtsi32_si128(int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)), zero),
                zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(pixel, _mm_set1_epi32(int32_t(uint16_t(w[k])))));
        }
        if (!premultiplied) {
            __m128i v = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(WeightOne / 2)), WeightBits);
            v = _mm_packs_epi32(v, v);
            out[x] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(s), sum);
#else
        s[0] = s[1] = s[2] = s[3] = 0;
        for (; k < count; ++k, p += 4) {
            const int32_t wk = w[k];
            s[0] += wk * p[0];
            s[1] += wk * p[1];
            s[2] += wk * p[2];
            s[3] += wk * p[3];
        }
#endif
        uint8_t b = ClampToByte(s[0]), g = ClampToByte(s[1]), r = ClampToByte(s[2]), a = ClampToByte(s[3]);
        if (premultiplied) {
            // The cubic's overshoot must not leave a colour above its alpha.
            b = std::min(b, a);
            g = std::min(g, a);
            r = std::min(r, a);
        }
        out[x] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
    }
}

// Strong reductions first average blocks of whole pixels, down to at most
// twice the output size: the kernel then spans a few samples instead of
// dozens, at a cost of one pass over the source. The result differs from the
// kernel alone only by the box's slight softening.
constexpr int ReducingGap = 2;

struct TReduced
{
    QImage Picture;
    QRect Part;
    TResampleMapping Mapping;
};

// Column sums of `count` rows of `bytes` bytes.
template<typename TSum> QV_VECTOR_CLONES void SumRows(const uint8_t *const *rows, int count, int bytes, TSum *sums)
{
    const uint8_t *first = rows[0];
    if (count >= 2) {
        const uint8_t *second = rows[1];
        for (int j = 0; j < bytes; ++j)
            sums[j] = TSum(TSum(first[j]) + second[j]);
    } else {
        for (int j = 0; j < bytes; ++j)
            sums[j] = first[j];
    }
    for (int k = 2; k < count; ++k) {
        const uint8_t *row = rows[k];
        for (int j = 0; j < bytes; ++j)
            sums[j] = TSum(sums[j] + row[j]);
    }
}

// Blocks of up to this many pixels are summed in 16 bits (and divided by a
// 16-bit multiplication that is exact for flat areas).
constexpr int MaxShortBlock = 64;

void ReduceRows(const QImage &picture, const QRect &part, int fx, int fy, uint8_t *outBits, qsizetype outLine,
    int outWidth, int firstRow, int endRow)
{
    const int bytes = part.width() * 4;
    const bool shortSums = fx * fy <= MaxShortBlock;
    std::vector<uint32_t> sums(shortSums ? 0 : bytes);
    std::vector<uint16_t> shorts(shortSums ? bytes + 8 : 0);
    std::vector<const uint8_t *> sourceRows;
    for (int r = firstRow; r < endRow; ++r) {
        const int top = part.top() + r * fy;
        const int rows = std::min(fy, part.bottom() + 1 - top);
        uint8_t *target = outBits + r * outLine;
        sourceRows.resize(rows);
        for (int k = 0; k < rows; ++k)
            sourceRows[k] = picture.constScanLine(top + k) + size_t(part.left()) * 4;
        if (shortSums) {
            SumRows(sourceRows.data(), rows, bytes, shorts.data());
            // Rounded up, so (sum + count / 2) * reciprocal / 2^16 never falls below the mean.
            const auto reciprocalOf = [](int count) { return (65536u + uint32_t(count) - 1) / uint32_t(count); };
            const uint32_t fullReciprocal = reciprocalOf(fx * rows);
            int x = 0;
#ifdef __SSE2__
            if (fx == 2) {
                // Two output pixels per step from four summed pixels.
                const __m128i half = _mm_set1_epi16(int16_t(2 * rows / 2));
                const __m128i reciprocal = _mm_set1_epi16(int16_t(uint16_t(fullReciprocal)));
                for (; 2 * (x + 2) <= part.width(); x += 2) {
                    const __m128i *p = reinterpret_cast<const __m128i *>(shorts.data() + size_t(x) * 8);
                    const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
                    const __m128i pairs = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
                    const __m128i mean = _mm_mulhi_epu16(_mm_add_epi16(pairs, half), reciprocal);
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(target + x * 4), _mm_packus_epi16(mean, mean));
                }
            }
#endif
            for (; x < outWidth; ++x) {
                const int columns = std::min(fx, part.width() - x * fx);
                const int count = columns * rows;
                const uint16_t *p = shorts.data() + size_t(x) * fx * 4;
                const uint32_t reciprocal = columns == fx ? fullReciprocal : reciprocalOf(count);
#ifdef __SSE2__
                __m128i sum = _mm_set1_epi16(int16_t(count / 2));
                for (int k = 0; k < columns; ++k, p += 4)
                    sum = _mm_add_epi16(sum, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
                // A lone pixel (a corner block) is its own mean; 2^16 does not fit the multiplier.
                const __m128i mean
                    = count == 1 ? sum : _mm_mulhi_epu16(sum, _mm_set1_epi16(int16_t(uint16_t(reciprocal))));
                const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(mean, mean));
                std::memcpy(target + x * 4, &packed, 4);
#else
                uint32_t s[4] = { uint32_t(count / 2), uint32_t(count / 2), uint32_t(count / 2), uint32_t(count / 2) };
                for (int k = 0; k < columns; ++k, p += 4)
                    for (int c = 0; c < 4; ++c)
                        s[c] += p[c];
                for (int c = 0; c < 4; ++c)
                    target[x * 4 + c] = uint8_t((s[c] * reciprocal) >> 16);
#endif
            }
            continue;
        }
        SumRows(sourceRows.data(), rows, bytes, sums.data());
        const auto reciprocalOf = [](uint64_t count) { return ((uint64_t(1) << 32) + count - 1) / count; };
        const uint64_t fullReciprocal = reciprocalOf(uint64_t(fx) * rows);
        for (int x = 0; x < outWidth; ++x) {
            const int columns = std::min(fx, part.width() - x * fx);
            const uint64_t count = uint64_t(columns) * rows;
            const uint64_t reciprocal = columns == fx ? fullReciprocal : reciprocalOf(count);
            const uint32_t *p = sums.data() + size_t(x) * fx * 4;
            uint64_t s[4] = { count / 2, count / 2, count / 2, count / 2 };
            for (int k = 0; k < columns; ++k, p += 4)
                for (int c = 0; c < 4; ++c)
                    s[c] += p[c];
            for (int c = 0; c < 4; ++c)
                target[x * 4 + c] = uint8_t((s[c] * reciprocal) >> 32);
        }
    }
}

// Runs work(first, end) over [0, count) in strips, on Qt's thread pool and
// this thread together.
template<typename TWork> void InStrips(int count, int64_t costPerItem, TWork work)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = std::max(1, std::min(pool->maxThreadCount(), QThread::idealThreadCount()));
    // Small jobs are not worth a thread.
    const int strips = int(std::clamp<int64_t>(int64_t(count) * costPerItem / (1 << 18), 1, threads));
    if (strips <= 1) {
        work(0, count);
        return;
    }
    QSemaphore done;
    for (int s = 1; s < strips; ++s) {
        const int first = int(int64_t(count) * s / strips), end = int(int64_t(count) * (s + 1) / strips);
        // Only on a free thread: queued behind others' work, or called from a
        // pool thread while the pool is full, it would only wait (or never run).
        const bool started = pool->tryStart([&work, &done, first, end] {
            work(first, end);
            done.release();
        });
        if (!started) {
            work(first, end);
            done.release();
        }
    }
    work(0, int(int64_t(count) / strips));
    done.acquire(strips - 1);
}

TReduced Reduce(const QImage &picture, const QRect &part, const TResampleMapping &mapping)
{
    const int fx = std::max(1, int(mapping.StepX / ReducingGap));
    const int fy = std::max(1, int(mapping.StepY / ReducingGap));
    if (fx == 1 && fy == 1)
        return { picture, part, mapping };
    const QSize reduced((part.width() + fx - 1) / fx, (part.height() + fy - 1) / fy);
    QImage out(reduced, picture.format());
    if (out.isNull())
        return { picture, part, mapping };
    // Taken before the threads start: bits() may detach.
    uint8_t *const outBits = out.bits();
    const qsizetype outLine = out.bytesPerLine();
    InStrips(reduced.height(), int64_t(part.width()) * fy,
        [&](int first, int end) { ReduceRows(picture, part, fx, fy, outBits, outLine, reduced.width(), first, end); });
    // Block j is centred on source sample j * f + (f - 1) / 2.
    const TResampleMapping inBlocks { (mapping.StartX - (fx - 1) / 2.0) / fx, (mapping.StartY - (fy - 1) / 2.0) / fy,
        mapping.StepX / fx, mapping.StepY / fy };
    return { out, out.rect(), inBlocks };
}

} // namespace

QImage ResampleImage(const QImage &picture, const QRect &source, QSize size, TResampleKernel kernel)
{
    if (source.isEmpty() || size.isEmpty())
        return QImage();
    const double stepX = double(source.width()) / size.width(), stepY = double(source.height()) / size.height();
    return ResampleImage(picture, source, size, kernel, { stepX / 2 - 0.5, stepY / 2 - 0.5, stepX, stepY });
}

QImage ResampleImage(
    const QImage &picture, const QRect &source, QSize size, TResampleKernel kernel, const TResampleMapping &mapping)
{
    const QRect whole = source & picture.rect();
    if (whole.isEmpty() || size.isEmpty() || !(mapping.StepX > 0) || !(mapping.StepY > 0))
        return QImage();
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    QImage result(size, premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (result.isNull())
        return result;

    // Relative to the part inside the picture.
    const TResampleMapping inPart { mapping.StartX + source.left() - whole.left(),
        mapping.StartY + source.top() - whole.top(), mapping.StepX, mapping.StepY };
    const TReduced reduced = Reduce(picture, whole, inPart);
    const QImage &from = reduced.Picture;
    const QRect part = reduced.Part;
    const TResampleMapping &m = reduced.Mapping;
    const TTaps columns = MakeTaps(part.width(), size.width(), m.StartX, m.StepX, kernel);
    const TTaps rows = MakeTaps(part.height(), size.height(), m.StartY, m.StepY, kernel);
    const int bytes = part.width() * 4;
    uint8_t *const resultBits = result.bits();
    const qsizetype resultLine = result.bytesPerLine();
    const int64_t costPerRow = int64_t(bytes) * (rows.Weights.size() / size.height() + 1);
    InStrips(size.height(), costPerRow, [&](int firstRow, int endRow) {
        std::vector<int32_t> sums(bytes);
        std::vector<uint8_t> line(bytes);
        std::vector<const uint8_t *> sourceRows;
        for (int y = firstRow; y < endRow; ++y) {
            const int count = rows.Count[y];
            sourceRows.resize(count);
            for (int k = 0; k < count; ++k)
                sourceRows[k] = from.constScanLine(part.top() + rows.First[y] + k) + size_t(part.left()) * 4;
            VerticalPass(
                sourceRows.data(), rows.Weights.data() + rows.Offset[y], count, bytes, sums.data(), line.data());
            HorizontalPass(line.data(), columns, size.width(), premultiplied,
                reinterpret_cast<uint32_t *>(resultBits + y * resultLine));
        }
    });
    return result;
}
