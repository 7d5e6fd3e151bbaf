#include "library/ztLZW.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

QByteArray Header(qint32 width, qint64 bitCount)
{
    QByteArray head(TLZW::HeaderSize, '\0');
    qToLittleEndian(width, head.data());
    qToLittleEndian(bitCount, head.data() + 4);
    return head;
}

QByteArray PackCodes(int width, const std::vector<uint64_t> &codes)
{
    QByteArray bytes((qsizetype(codes.size()) * width + 7) / 8, '\0');
    qint64 bit = 0;
    for (const uint64_t code : codes)
        for (int i = 0; i < width; ++i, ++bit)
            if ((code >> i) & 1)
                bytes[bit / 8] = char(uchar(bytes[bit / 8]) | (1 << (bit % 8)));
    return bytes;
}

QByteArray Stream(int width, const std::vector<uint64_t> &codes)
{
    return Header(width, qint64(codes.size()) * width) + PackCodes(width, codes);
}

// The decoding as described, with a dictionary of copied strings.
std::string ReferenceDecode(const std::vector<uint32_t> &codes)
{
    std::vector<std::string> dictionary;
    for (int i = 0; i < 256; ++i)
        dictionary.emplace_back(1, char(i));
    std::string w = dictionary[codes[0]];
    std::string out = w;
    for (size_t k = 1; k < codes.size(); ++k) {
        const std::string e = codes[k] < dictionary.size() ? dictionary[codes[k]] : w + w[0];
        out += e;
        dictionary.push_back(w + e[0]);
        w = e;
    }
    return out;
}

} // namespace

TEST(ztLZW, DecodesTheClassicExample)
{
    // 256 = AB, 257 = BA, 258 = ABA: the last code names the entry it completes.
    const QByteArray stream = Stream(9, { 65, 66, 256, 258 });
    TLZW lzw;
    EXPECT_EQ(lzw.Decompress(stream), QByteArray("ABABABA"));

    QBuffer input;
    input.setData(stream + "trailing");
    input.open(QIODevice::ReadOnly);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    lzw.Decompress(input, output);
    EXPECT_EQ(output.data(), QByteArray("ABABABA"));
    EXPECT_EQ(input.pos(), stream.size()); // nothing read past the packed codes
}

TEST(ztLZW, PartialLastCodeTakesPaddingBits)
{
    // Codes 65 and 66 in 9 bits, but N = 14: the last code has 5 counted bits;
    // bits 5 and 6 of 66 come from the padding of the last byte, bits 7 and 8
    // lie beyond the bytes and read as 0.
    const QByteArray packed = PackCodes(9, { 65, 66 }).left(2);
    TLZW lzw;
    EXPECT_EQ(lzw.Decompress(Header(9, 14) + packed), QByteArray("AB"));
    // Without the padding bit the second code would be 2.
    QByteArray cleared = packed;
    cleared[1] = char(uchar(cleared[1]) & 0x3F);
    EXPECT_EQ(lzw.Decompress(Header(9, 14) + cleared), QByteArray("A\x02"));
}

TEST(ztLZW, MatchesTheStringDictionaryOnRandomCodes)
{
    // Random valid code sequences, biased towards the newest entries so that
    // long strings and self-referring codes occur.
    QRandomGenerator random(5);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint32_t> codes { random.bounded(256u) };
        const int count = 1 + int(random.bounded(3000u));
        for (int k = 1; k < count; ++k) {
            const uint32_t largest = 255 + k;
            const uint32_t pick = random.bounded(4u);
            codes.push_back(pick == 0 ? random.bounded(256u)
                    : pick == 1       ? largest
                                      : largest - random.bounded(std::min<uint32_t>(largest, 40) + 1));
        }
        const std::vector<uint64_t> wide(codes.begin(), codes.end());
        const int width = 12 + int(random.bounded(13u));
        TLZW lzw;
        const QByteArray out = lzw.Decompress(Stream(width, wide));
        ASSERT_EQ(out.toStdString(), ReferenceDecode(codes)) << "round " << round;
    }
    // Narrow codes name single bytes only.
    for (const int width : { 1, 5, 8 }) {
        std::vector<uint32_t> codes;
        for (int k = 0; k < 1000; ++k)
            codes.push_back(random.bounded(1u << width));
        const std::vector<uint64_t> wide(codes.begin(), codes.end());
        ASSERT_EQ(TLZW().Decompress(Stream(width, wide)).toStdString(), ReferenceDecode(codes)) << width;
    }
}

TEST(ztLZW, MalformedStreamsRaise)
{
    struct Case
    {
        const char *what;
        QByteArray stream;
    };
    const QByteArray ab = PackCodes(9, { 65, 66 });
    const Case cases[] = {
        { "short header", Header(9, 18).left(11) },
        { "zero width", Header(0, 18) + ab },
        { "negative width", Header(-3, 18) + ab },
        { "width over 64", Header(65, 18) + ab },
        { "no code", Header(9, 0) },
        { "negative bit count", Header(9, -1) + ab },
        { "bits past the bytes", Header(9, 27) + ab },
        { "huge bit count", Header(9, std::numeric_limits<qint64>::max()) + ab },
        { "first code not a byte", Stream(9, { 256 }) },
        { "code beyond the dictionary", Stream(9, { 65, 66, 258 }) },
        { "code beyond 32 bits", Stream(40, { 65, uint64_t(1) << 33 }) },
    };
    for (const Case &c : cases) {
        TLZW lzw;
        EXPECT_THROW(lzw.Decompress(c.stream), ELZWError) << c.what;
        QBuffer input;
        input.setData(c.stream);
        input.open(QIODevice::ReadOnly);
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        EXPECT_THROW(lzw.Decompress(input, output), ELZWError) << c.what;
    }
}

TEST(ztLZW, OutputLimitIsCheckedBeforeDecoding)
{
    // 300 codes that each extend the previous string: about 45,000 bytes.
    std::vector<uint64_t> codes { 65 };
    for (int k = 1; k < 300; ++k)
        codes.push_back(255 + k);
    TLZW lzw;
    EXPECT_EQ(lzw.Decompress(Stream(10, codes)), QByteArray(300 * 301 / 2, 'A'));
    lzw.SetMaxOutputSize(10000);
    try {
        lzw.Decompress(Stream(10, codes));
        FAIL() << "no error";
    } catch (const ELZWError &e) {
        EXPECT_TRUE(e.Message().contains(u"10000")) << e.what();
    }
}

TEST(ztLZW, CodeWidthBoundsTheDecodedSize)
{
    // The longest strings a width allows: each code extends the previous
    // string until the width has no higher code; then the highest code again.
    for (const int width : { 9, 10 }) {
        const int highest = (1 << width) - 1;
        std::vector<uint64_t> codes { 65 };
        for (int k = 1; k < highest - 254 + 40; ++k)
            codes.push_back(std::min(255 + k, highest));
        const qint64 bound = TLZW::MaxDecodedSize(width, qint64(codes.size()));
        EXPECT_EQ(TLZW().Decompress(Stream(width, codes)).size(), bound) << width;
        const qint64 longest = highest - 254;
        EXPECT_EQ(bound, longest * (longest + 1) / 2 + 40 * longest) << width;
    }
    // Below 9 bits every code is one byte; wide codes are bound by their count.
    EXPECT_EQ(TLZW::MaxDecodedSize(8, 1000), 1000);
    EXPECT_EQ(TLZW::MaxDecodedSize(1, 7), 7);
    EXPECT_EQ(TLZW::MaxDecodedSize(32, 1000), 1000 * 1001 / 2);
    EXPECT_EQ(TLZW::MaxDecodedSize(64, qint64(1) << 40), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TLZW::MaxDecodedSize(9, 0), 0);
}
