/*
 * Tests TLZWEncoder::Compress against the TLZW decoder. Each input must decompress to itself. The
 * header holds a little-endian 32-bit code width and then a 64-bit bit count, and the width must
 * follow the size of the final dictionary. Empty input must throw.
 */
#include "app/Exceptions.h"
#include "library/LZWEncoder.h"
#include "library/ztLZW.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Seeded, so every run compresses the same bytes. A small alphabet gives long repeats, while 256
// values give few.
QByteArray RandomBytes(qsizetype size, quint32 alphabet, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray data(size, '\0');
    for (char &c : data)
        c = char(random.bounded(alphabet));
    return data;
}

} // namespace

TEST(LZWEncoder, RoundTrips)
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("<led name=\"LED-%1\" flux=\"%2\"/>\n").arg(i % 37).arg(i * 0.37).toUtf8();
    const QByteArray cases[] = {
        "x",
        "ABABABA",
        QByteArray(100000, 'a'), // every code names the entry it completes, strings up to ~450 bytes
        RandomBytes(70000, 256, 1),
        RandomBytes(70000, 3, 2),
        text,
    };
    for (const QByteArray &data : cases) {
        const QByteArray stream = TLZWEncoder::Compress(data);
        TLZW lzw;
        ASSERT_EQ(lzw.Decompress(stream), data) << data.left(20).toStdString();
    }
}

TEST(LZWEncoder, WidthFollowsTheFinalDictionary)
{
    auto width = [](const QByteArray &stream) { return qFromLittleEndian<qint32>(stream.constData()); };
    auto bitCount = [](const QByteArray &stream) { return qFromLittleEndian<qint64>(stream.constData() + 4); };
    // "ABABABA": codes 65 66 256 258, dictionary of 259 entries -> 9 bits.
    const QByteArray abab = TLZWEncoder::Compress("ABABABA");
    EXPECT_EQ(width(abab), 9);
    // Four 9-bit codes make 36 bits, which round up to 5 bytes after the header.
    EXPECT_EQ(bitCount(abab), 36);
    EXPECT_EQ(abab.size(), TLZW::HeaderSize + 5);
    // One byte: one code, 256 entries -> 8 bits.
    EXPECT_EQ(width(TLZWEncoder::Compress("z")), 8);
    // 2^16 different pairs need more than 16 bits.
    EXPECT_EQ(width(TLZWEncoder::Compress(RandomBytes(200000, 256, 3))), 17);
}

TEST(LZWEncoder, EmptyDataIsRefused)
{
    EXPECT_THROW(TLZWEncoder::Compress({}), Exception);
}
