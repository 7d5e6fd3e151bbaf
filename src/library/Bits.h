#pragma once

// A bit reader over a byte array. Bit k of the data is bit (k mod 8) of byte
// (k div 8), counting from the least significant bit; reads past the last byte
// give 0 bits and leave the position where it is.

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <cstdint>

class TBitStream
{
public:
    TBitStream() = default;

    // Takes a copy of the bytes: Position := 0, Size := 8 x length.
    void SetData(QByteArrayView bytes);

    const char *Data() const { return FData.constData(); }
    qint64 Length() const { return FLength; }
    qint64 Position() const { return FPosition; }
    qint64 Size() const { return FLength * 8; }

    bool ReadBit();
    // n bits (n <= 64), the first read becoming the least significant bit.
    uint64_t ReadBits(int n);

private:
    // Zero bytes follow the data, so the two words a read may need can be
    // loaded at any byte index up to Length without a bounds check.
    static constexpr qsizetype Padding = 16;

    uint64_t Word(qint64 byteIndex) const { return qFromLittleEndian<uint64_t>(FData.constData() + byteIndex); }

    QByteArray FData { Padding, '\0' };
    qint64 FLength = 0;
    qint64 FPosition = 0;
};

inline bool TBitStream::ReadBit()
{
    const qint64 index = FPosition >> 3;
    if (index >= FLength)
        return false;
    const bool bit = (uchar(FData[index]) >> (FPosition & 7)) & 1;
    ++FPosition;
    return bit;
}

inline uint64_t TBitStream::ReadBits(int n)
{
    if (n <= 0)
        return 0;
    if (n > 64)
        n = 64;
    // Position never passes Size, so its byte index is at most Length and the
    // padded word load stays inside the buffer.
    const int shift = int(FPosition & 7);
    uint64_t value = Word(FPosition >> 3) >> shift;
    if (n + shift > 64)
        value |= Word((FPosition >> 3) + 8) << (64 - shift);
    if (n < 64)
        value &= (uint64_t(1) << n) - 1;
    const qint64 left = Size() - FPosition;
    FPosition += n < left ? n : left;
    return value;
}
