#include "library/ztLZW.h"

#include "library/Bits.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

struct THeader
{
    int Width;
    qint64 BitCount;
    qint64 ByteCount; // ceil(BitCount / 8)
    qint64 CodeCount; // ceil(BitCount / Width)
};

THeader ParseHeader(const char *p, qint64 maxOutputSize)
{
    const qint32 width = qFromLittleEndian<qint32>(p);
    const qint64 bitCount = qFromLittleEndian<qint64>(p + 4);
    // A zero width would never move the bit position; more than 64 bits do not fit a code.
    if (width < 1 || width > 64)
        throw ELZWError(QStringLiteral("LZW: invalid code width %1").arg(width));
    if (bitCount <= 0)
        throw ELZWError(QStringLiteral("LZW: the stream holds no code (%1 code bits)").arg(bitCount));
    THeader header { width, bitCount, bitCount / 8 + (bitCount % 8 != 0), bitCount / width + (bitCount % width != 0) };
    // Every code gives at least one byte: so many codes are refused before
    // their list is made.
    if (header.CodeCount > maxOutputSize)
        throw ELZWError(QStringLiteral("LZW: the stream's %1 codes would decode to more than %2 bytes")
                            .arg(header.CodeCount)
                            .arg(maxOutputSize));
    return header;
}

[[noreturn]] void RaiseShortHeader(qint64 size)
{
    throw ELZWError(
        QStringLiteral("LZW: the stream is shorter than its header (%1 of %2 bytes)").arg(size).arg(TLZW::HeaderSize));
}

[[noreturn]] void RaiseShortStream(const THeader &header, qint64 available)
{
    throw ELZWError(
        QStringLiteral("LZW: the stream declares %1 code bits (%2 bytes) but only %3 bytes follow its header")
            .arg(header.BitCount)
            .arg(header.ByteCount)
            .arg(available));
}

// Spare bytes after the output, so short copies can move whole 16-byte blocks.
constexpr qsizetype Slack = 32;
// How many codes ahead the loops ask for the memory they will touch.
constexpr qsizetype Ahead = 16;

// Copies the output of a dictionary entry. The entry's first length - 1 bytes
// always end at or before the destination; its last byte may be the first one
// written here (the code that names the entry it completes).
inline void CopyEntry(char *dst, const char *src, uint32_t length)
{
    const uint32_t n = length - 1;
    if (n <= 16) {
        std::memmove(dst, src, 16);
    } else if (n <= 128) {
        for (uint32_t i = 0; i < n; i += 16)
            std::memmove(dst + i, src + i, 16);
    } else {
        std::memcpy(dst, src, n);
    }
    dst[n] = src[n];
}

// Codes below 9 bits can only name the single bytes: they are the data,
// which costs no code list and no dictionary. (Kept apart so the compiler
// does not take the bit reader for its empty initial state.)
[[gnu::noinline]] QByteArray NarrowCodes(TBitStream &bits, int width, qint64 count)
{
    QByteArray output(qsizetype(count), Qt::Uninitialized);
    for (char &byte : output)
        byte = char(bits.ReadBits(width));
    return output;
}

} // namespace

void TLZWResultRecordList::Read(TBitStream &bits, int width, qint64 bitCount)
{
    const qint64 count = bitCount / width + (bitCount % width != 0);
    FCodes.reset(new uint32_t[size_t(count)]);
    FCount = 0;
    // Code k may name any entry up to 255 + k: the dictionary then holds
    // 256 + k - 1 entries, and the next one (the entry code k completes itself)
    // is allowed too. The first code has no string to complete.
    while (bits.Position() < bitCount && FCount < count) {
        const uint64_t code = bits.ReadBits(width);
        const uint64_t largest = 255 + uint64_t(FCount);
        if (code > largest)
            throw ELZWError(
                QStringLiteral("LZW: code %1 (number %2) is beyond the dictionary, whose largest code there is %3")
                    .arg(code)
                    .arg(FCount)
                    .arg(largest));
        FCodes[FCount++] = uint32_t(code);
    }
}

void TLZWDictionary::Reset(qsizetype codeCount)
{
    FEntries.reset(new TEntry[size_t(codeCount)]);
}

qint64 TLZW::MaxDecodedSize(int width, qint64 codeCount)
{
    if (codeCount <= 0)
        return 0;
    using Wide = unsigned __int128;
    const Wide n = Wide(codeCount);
    // The longest string any code can name.
    Wide longest = 1;
    if (width >= 62)
        longest = n;
    else if (width > 8)
        longest = std::min<Wide>(n, (Wide(1) << width) - 255);
    // Strings grow by one byte a code until they reach the longest.
    const Wide total = n <= longest ? n * (n + 1) / 2 : longest * (longest + 1) / 2 + (n - longest) * longest;
    return total > Wide(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(total);
}

void TLZW::SetMaxOutputSize(qint64 size)
{
    FMaxOutputSize = std::clamp<qint64>(size, 1, LargestOutputSize);
}

QByteArray TLZW::Decode(int width, qint64 bitCount, QByteArrayView packed)
{
    TBitStream bits;
    bits.SetData(packed);
    if (width <= 8)
        return NarrowCodes(bits, width, bitCount / width + (bitCount % width != 0));
    TLZWResultRecordList codeList;
    codeList.Read(bits, width, bitCount);
    const qsizetype count = codeList.Count();

    // First pass: where each code's output goes and where its bytes come from.
    // A code's entry is replaced by the offset of its source in the output, or
    // stays the byte itself for a single-byte entry.
    TLZWDictionary dictionary;
    dictionary.Reset(count);
    TLZWDictionary::TEntry *entries = dictionary.Entries();
    uint32_t *codes = codeList.Codes();
    // No sound stream passes the bound of its code width; the limit is what a
    // caller lets it cost.
    const uint64_t limit = uint64_t(std::min(FMaxOutputSize, MaxDecodedSize(width, count)));
    uint64_t total = 0;
    for (qsizetype k = 0; k < count; ++k) {
        if (k + Ahead < count && codes[k + Ahead] >= TLZWDictionary::FirstFree)
            __builtin_prefetch(&entries[codes[k + Ahead] - TLZWDictionary::FirstFree]);
        const uint32_t code = codes[k];
        uint32_t length = 1;
        if (code >= TLZWDictionary::FirstFree) {
            const TLZWDictionary::TEntry &source = entries[code - TLZWDictionary::FirstFree];
            codes[k] = source.Offset;
            length = source.Length + 1;
        }
        entries[k] = { uint32_t(total), length };
        total += length;
        if (total > limit)
            throw ELZWError(QStringLiteral("LZW: the stream decodes to more than %1 bytes").arg(limit));
    }

    // Second pass: the bytes.
    QByteArray output(qsizetype(total) + Slack, Qt::Uninitialized);
    char *out = output.data();
    for (qsizetype k = 0; k < count; ++k) {
        if (k + Ahead < count)
            __builtin_prefetch(out + codes[k + Ahead]);
        const TLZWDictionary::TEntry entry = entries[k];
        if (entry.Length == 1)
            out[entry.Offset] = char(codes[k]);
        else
            CopyEntry(out + entry.Offset, out + codes[k], entry.Length);
    }
    output.truncate(qsizetype(total));
    return output;
}

QByteArray TLZW::Decompress(QByteArrayView stream)
{
    if (stream.size() < HeaderSize)
        RaiseShortHeader(stream.size());
    const THeader header = ParseHeader(stream.data(), FMaxOutputSize);
    const qint64 available = stream.size() - HeaderSize;
    if (header.ByteCount > available)
        RaiseShortStream(header, available);
    return Decode(header.Width, header.BitCount, stream.sliced(HeaderSize, header.ByteCount));
}

void TLZW::Decompress(QIODevice &input, QIODevice &output)
{
    const QByteArray head = input.read(HeaderSize);
    if (head.size() < HeaderSize)
        RaiseShortHeader(head.size());
    const THeader header = ParseHeader(head.constData(), FMaxOutputSize);
    if (!input.isSequential() && header.ByteCount > input.size() - input.pos())
        RaiseShortStream(header, input.size() - input.pos());

    // Read in pieces: a sequential device cannot tell its length, and a false
    // bit count must not cost a buffer of that size.
    QByteArray packed;
    while (packed.size() < header.ByteCount) {
        constexpr qint64 Piece = qint64(1) << 20;
        const QByteArray piece = input.read(std::min<qint64>(Piece, header.ByteCount - packed.size()));
        if (piece.isEmpty())
            RaiseShortStream(header, packed.size());
        packed += piece;
    }
    const QByteArray data = Decode(header.Width, header.BitCount, packed);
    if (output.write(data) != data.size())
        throw ELZWError(QStringLiteral("LZW: cannot write the decoded data: %1").arg(output.errorString()));
}
