/*
 * Compresses a byte string with LZW into fixed-width codes, written after a header that holds the
 * code width and the total bit count. A hash table maps each (prefix code, next byte) pair to a
 * code, with codes from 256 up handed out in order as new strings appear. Codes never reset, so
 * one width must hold the largest code assigned. All codes are gathered first and packed only once
 * that width is known. Empty input, and input larger than TLZW::LargestOutputSize, raise
 * Exception.
 */
#include "library/LZWEncoder.h"

#include "app/Exceptions.h"
#include "library/ztLZW.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

// Maps (code of a string, next byte) to the code of the longer string; open
// addressing, keys stored + 1 so that 0 marks a free slot.
class TStringTable
{
public:
    // Sized for about `expected` strings; it grows as needed.
    explicit TStringTable(qsizetype expected) { Resize(std::max(8, int(std::bit_width(uint64_t(expected) * 2)))); }

    // The code of the key, or inserts `code` under it and gives UINT32_MAX.
    uint32_t FindOrInsert(uint32_t prefix, uchar byte, uint32_t code)
    {
        // E.g. prefix 256 and byte 65 give the key (256 << 8 | 65) + 1 = 65602.
        const uint64_t key = ((uint64_t(prefix) << 8) | byte) + 1;
        // Linear probing that wraps round the table; a free slot always turns up because the table
        // is never more than half full.
        for (uint64_t slot = Slot(key);; slot = (slot + 1) & FMask) {
            if (FKeys[slot] == key)
                return FCodes[slot];
            if (FKeys[slot] == 0) {
                FKeys[slot] = key;
                FCodes[slot] = code;
                // Doubles the table once more than half of its slots are in use.
                if (++FCount * 2 > FKeys.size())
                    Resize(FBits + 1);
                return UINT32_MAX;
            }
        }
    }

private:
    // Multiplicative hash keeping the top FBits bits, so every slot is below the table size.
    uint64_t Slot(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> (64 - FBits); }

    // Rehashes every stored key into a table of 2^bits slots, walking the old arrays after they
    // are swapped out.
    void Resize(int bits)
    {
        std::vector<uint64_t> keys(size_t(1) << bits, 0);
        std::vector<uint32_t> codes(size_t(1) << bits);
        keys.swap(FKeys);
        codes.swap(FCodes);
        FBits = bits;
        FMask = (uint64_t(1) << bits) - 1;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0)
                continue;
            uint64_t slot = Slot(keys[i]);
            while (FKeys[slot] != 0)
                slot = (slot + 1) & FMask;
            FKeys[slot] = keys[i];
            FCodes[slot] = codes[i];
        }
    }

    std::vector<uint64_t> FKeys;
    std::vector<uint32_t> FCodes;
    size_t FCount = 0;
    int FBits = 0;
    uint64_t FMask = 0;
};

} // namespace

QByteArray TLZWEncoder::Compress(QByteArrayView data)
{
    if (data.isEmpty())
        throw Exception(QStringLiteral("LZW: empty data cannot be encoded"));
    if (data.size() > TLZW::LargestOutputSize)
        throw Exception(QStringLiteral("LZW: %1 bytes are more than a stream can hold").arg(data.size()));

    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    std::vector<uint32_t> codes;
    codes.reserve(size_t(data.size() / 4 + 16));
    // E.g. 1000 bytes expect 250 strings, and 250 * 2 needs 9 bits, so the first table has 512
    // slots; the cap bounds the first table for large input.
    TStringTable table(std::min<qsizetype>(data.size() / 4, qsizetype(1) << 22));
    uint32_t next = 256;
    // w is the code of the longest string seen so far that the table already knows.
    uint32_t w = bytes[0];
    for (qsizetype i = 1; i < data.size(); ++i) {
        // The string w plus this byte gets code next only when it is new; otherwise it becomes the
        // new w.
        const uint32_t longer = table.FindOrInsert(w, bytes[i], next);
        if (longer != UINT32_MAX) {
            w = longer;
            continue;
        }
        codes.push_back(w);
        ++next;
        w = bytes[i];
    }
    codes.push_back(w);

    // The width that holds the largest code assigned. E.g. "ABAB" emits 65, 66, 256 and assigns
    // 256 and 257, so width is 9, bitCount 27, and the codes fill four bytes.
    const int width = std::bit_width(next - 1);
    const qint64 bitCount = qint64(codes.size()) * width;
    QByteArray stream(TLZW::HeaderSize + (bitCount + 7) / 8, '\0');
    qToLittleEndian<qint32>(width, stream.data());
    qToLittleEndian<qint64>(bitCount, stream.data() + 4);
    uchar *out = reinterpret_cast<uchar *>(stream.data()) + TLZW::HeaderSize;
    uint64_t buffer = 0;
    int buffered = 0;
    for (const uint32_t code : codes) {
        // Codes are packed least significant bit first; buffer never holds more than 7 + width
        // bits.
        buffer |= uint64_t(code) << buffered;
        buffered += width;
        while (buffered >= 8) {
            *out++ = uchar(buffer);
            buffer >>= 8;
            buffered -= 8;
        }
    }
    // The bits of the last partial byte sit at its low end, with zeros above them.
    if (buffered > 0)
        *out = uchar(buffer);
    return stream;
}
