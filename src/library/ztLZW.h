#pragma once

// The LZW variant of the data container's "D" cells. A stream is
//   W: code width in bits (signed 32-bit little-endian),
//   N: number of code bits (signed 64-bit little-endian),
//   ceil(N / 8) bytes of packed codes, read W bits at a time (least significant
//   bit first) while the bit position is below N.
// The dictionary starts with the 256 single bytes and grows by one entry per
// code after the first; there is no clear code, no end code and no limit.

#include "app/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <cstdint>
#include <memory>

class TBitStream;

// A malformed LZW stream.
class ELZWError : public Exception
{
public:
    using Exception::Exception;
};

// The codes of one stream, in order. Codes are checked against the dictionary
// size as they are read, so every stored code fits in 32 bits.
class TLZWResultRecordList
{
public:
    // Reads the codes of width `width` while the bit position is below `bitCount`.
    void Read(TBitStream &bits, int width, qint64 bitCount);

    qsizetype Count() const { return FCount; }
    uint32_t operator[](qsizetype index) const { return FCodes[index]; }
    uint32_t *Codes() { return FCodes.get(); }

private:
    std::unique_ptr<uint32_t[]> FCodes;
    qsizetype FCount = 0;
};

// The dictionary of one decode. Every entry beyond the 256 single bytes is a
// piece of the output already written: entry 256 + j is the output of code j
// followed by the first byte of the output of code j + 1, which is the same as
// the output of code j extended by one byte in place. So the dictionary records
// only where each code's output lies and how long it is; no string is copied.
class TLZWDictionary
{
public:
    struct TEntry
    {
        uint32_t Offset; // of code j's output
        uint32_t Length; // of code j's output
    };

    void Reset(qsizetype codeCount);
    TEntry *Entries() { return FEntries.get(); }
    // Entries 0..255 are the single bytes; entry 256 + j follows code j.
    static constexpr uint32_t FirstFree = 256;

private:
    std::unique_ptr<TEntry[]> FEntries;
};

class TLZW
{
public:
    // Decoded data larger than this is refused before any of it is made: a
    // stream of n codes can describe about n * n / 2 bytes.
    static constexpr qint64 DefaultMaxOutputSize = qint64(1) << 30;
    // Offsets in the dictionary are 32-bit.
    static constexpr qint64 LargestOutputSize = qint64(UINT32_MAX) - 64;

    // The most a stream of `codeCount` codes of `width` bits can decode to.
    // Code k (from 0) names at most entry 255 + k, whose string is at most
    // k + 1 bytes long; and no code names an entry past 2^width - 1, whose
    // string is at most 2^width - 255 bytes long (one byte below 9 bits).
    static qint64 MaxDecodedSize(int width, qint64 codeCount);

    qint64 MaxOutputSize() const { return FMaxOutputSize; }
    void SetMaxOutputSize(qint64 size);

    // Reads one stream from the input's position (header and packed codes;
    // nothing after them) and writes the decoded data to the output.
    // Raises ELZWError for a malformed or truncated stream.
    void Decompress(QIODevice &input, QIODevice &output);

    // The same for a stream held in memory; bytes after the packed codes are ignored.
    QByteArray Decompress(QByteArrayView stream);

    static constexpr int HeaderSize = 12;

private:
    QByteArray Decode(int width, qint64 bitCount, QByteArrayView packed);

    qint64 FMaxOutputSize = DefaultMaxOutputSize;
};
