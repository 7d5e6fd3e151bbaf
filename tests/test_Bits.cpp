/*
 * Checks TBitStream: bits come least significant first within each byte and earlier bits fill
 * lower result bits, reads past the end give zeros and leave Position at the size, and a 64-bit
 * read from an unaligned start matches a bit-by-bit reference.
 */
#include "library/Bits.h"

#include <gtest/gtest.h>

TEST(Bits, ReadsLeastSignificantBitFirstAcrossBytes)
{
    TBitStream bits;
    bits.SetData(QByteArray("\xA5\x3C\xFF", 3)); // 10100101 00111100 11111111
    EXPECT_EQ(bits.Size(), 24);
    EXPECT_TRUE(bits.ReadBit());
    EXPECT_FALSE(bits.ReadBit());
    EXPECT_EQ(bits.ReadBits(9), 0b100101001u); // bits 2..7 of 0xA5, then 0..2 of 0x3C
    EXPECT_EQ(bits.Position(), 11);
    // The five bits left in 0x3C, low to high 1,1,1,0,0, form the low 00111, and the eight ones of
    // 0xFF sit above them.
    EXPECT_EQ(bits.ReadBits(13), 0b1111111100111u);
    EXPECT_EQ(bits.Position(), 24);
}

TEST(Bits, ReadsPastTheEndGiveZerosAndStop)
{
    TBitStream bits;
    bits.SetData(QByteArray("\xFF", 1));
    bits.ReadBits(5);
    EXPECT_EQ(bits.ReadBits(9), 0b111u); // three real bits, then zeros
    EXPECT_EQ(bits.Position(), 8);
    EXPECT_FALSE(bits.ReadBit());
    EXPECT_EQ(bits.ReadBits(64), 0u);
    EXPECT_EQ(bits.Position(), 8);

    TBitStream empty;
    empty.SetData({});
    EXPECT_FALSE(empty.ReadBit());
    EXPECT_EQ(empty.Position(), 0);
}

TEST(Bits, WideReadAtAnUnalignedPosition)
{
    QByteArray data(10, '\0');
    for (int i = 0; i < 10; ++i)
        data[i] = char(0x11 * (i + 1));
    TBitStream bits;
    bits.SetData(data);
    bits.ReadBits(3);
    uint64_t expected = 0;
    for (int i = 0; i < 64; ++i)
        if ((uchar(data[(i + 3) / 8]) >> ((i + 3) % 8)) & 1)
            expected |= uint64_t(1) << i;
    EXPECT_EQ(bits.ReadBits(64), expected);
    EXPECT_EQ(bits.Position(), 67);
}
