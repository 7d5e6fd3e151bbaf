/*
 * Tests the text encoder registry: the order of its names and which name counts as canonical, how
 * each encoder class encodes, decodes and reports its byte-order mark, how Detect picks a class
 * from a leading mark, an XML declaration or an HTML meta charset, and how SaveTextToFile writes
 * bytes. The helpers below give each encoder class a short name so that the expectations stay
 * readable.
 */
#include "app/Exceptions.h"
#include "app/FileTools.h"
#include "library/SmartEncoderW.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEncoderClass Utf8()
{
    return TUTF8Encoder::Class();
}
TEncoderClass Utf16()
{
    return TUnicodeEncoder::Class();
}
TEncoderClass Utf16BE()
{
    return TUnicodeBEEncoder::Class();
}
TEncoderClass Win1251()
{
    return TWin1251Encoder::Class();
}
TEncoderClass Null()
{
    return TNullEncoder::Class();
}
TEncoderClass Oem()
{
    return TOEMEncoder::Class();
}

// Takes an explicit length so that embedded zero bytes, as in UTF-16 data, stay in the array
// instead of ending it.
QByteArray B(const char *bytes, int size)
{
    return QByteArray(bytes, size);
}

} // namespace

TEST(SmartEncoderW, RegistryOrderAndCanonicalNames)
{
    const TEncoders &e = Encoders();
    // The registry holds several spellings for some classes, twelve in all, with the empty name of
    // the null class first.
    ASSERT_EQ(e.Count(), 12);
    const QList<QByteArray> names = { "", "windows-1251", "windows1251", "win-1251", "win1251", "cp1251", "1251",
        "utf-8", "utf8", "unicode", "unicode big endian", "oem" };
    for (int i = 0; i < e.Count(); ++i)
        EXPECT_EQ(e.Item(i).Name, names[i]);
    // For each class NameOf gives the first spelling registered for it, so Win1251 maps to
    // "windows-1251" and not to "cp1251".
    EXPECT_EQ(e.NameOf(Null()), QByteArray(""));
    EXPECT_EQ(e.NameOf(Win1251()), QByteArray("windows-1251"));
    EXPECT_EQ(e.NameOf(Utf8()), QByteArray("utf-8"));
    EXPECT_EQ(e.NameOf(Utf16()), QByteArray("unicode"));
    EXPECT_EQ(e.NameOf(Utf16BE()), QByteArray("unicode big endian"));
    EXPECT_EQ(e.NameOf(Oem()), QByteArray("oem"));
    // A null class gives an empty name.
    EXPECT_EQ(e.NameOf(nullptr), QByteArray());

    // The lookup ignores case, and the entry it returns keeps the registered spelling, here
    // "cp1251".
    EXPECT_EQ(e.FindByName("CP1251").Encoder, Win1251());
    EXPECT_EQ(e.FindByName("CP1251").Name, QByteArray("cp1251"));
    EXPECT_EQ(e.FindByName("Unicode Big Endian").Encoder, Utf16BE());
    // An unknown or empty name falls back to the null class with an empty name.
    EXPECT_EQ(e.FindByName("iso-8859-1").Encoder, Null());
    EXPECT_EQ(e.FindByName("iso-8859-1").Name, QByteArray());
    EXPECT_EQ(e.FindByName("").Encoder, Null());
}

TEST(SmartEncoderW, EncodeAndDecode)
{
    const QString text = QStringLiteral("Aя");
    // The null class encodes to UTF-16LE bytes, 'A' then 0x044F for 'я', yet decodes the single
    // byte 0xFF as 'я'.
    EXPECT_EQ(Null()->Encode(text), B("A\0\x4F\x04", 4));
    EXPECT_EQ(Null()->Decode("A\xFF"), QStringLiteral("Aя"));
    EXPECT_EQ(Win1251()->Encode(text), QByteArray("A\xFF"));
    EXPECT_EQ(Win1251()->Decode("A\xFF"), text);
    EXPECT_EQ(Utf8()->Encode(text), QByteArray("A\xD1\x8F"));
    EXPECT_EQ(Utf8()->Decode("\xEF\xBB\xBF"
                             "A\xD1\x8F"),
        text);
    EXPECT_EQ(Utf16()->Encode(text), B("A\0\x4F\x04", 4));
    // Seven bytes: the two-byte mark is removed, the four data bytes give two characters, and the
    // trailing 'Z' byte has no partner and is dropped.
    EXPECT_EQ(Utf16()->Decode(B("\xFF\xFE"
                                "A\0\x4F\x04"
                                "Z",
                  7)),
        text); // mark removed, odd byte dropped
    EXPECT_EQ(Utf16BE()->Encode(text), B("\0A\x04\x4F", 4));
    EXPECT_EQ(Utf16BE()->Decode(B("\xFE\xFF\0A\x04\x4F", 6)), text);
    // Three bytes are padded to four, so 0x04 and the added zero form U+0400.
    EXPECT_EQ(Utf16BE()->Decode(B("\0A\x04", 3)), QStringLiteral("A\u0400")); // zero byte appended
    EXPECT_EQ(Oem()->Encode(text), QByteArray("A\xEF"));
    EXPECT_EQ(Oem()->Decode("A\xEF"), text);

    // Only a class's own mark is removed.
    EXPECT_EQ(Utf16()->Decode(B("\xFE\xFF"
                                "A\0",
                  4)),
        QStringLiteral("\uFFFE"
                       "A"));

    // Only the two UTF-16 classes and UTF-8 have a mark; the other classes return an empty one.
    EXPECT_EQ(Utf8()->GetBOM(), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(Utf16()->GetBOM(), QByteArray("\xFF\xFE"));
    EXPECT_EQ(Utf16BE()->GetBOM(), QByteArray("\xFE\xFF"));
    EXPECT_TRUE(Null()->GetBOM().isEmpty());
    EXPECT_TRUE(Win1251()->GetBOM().isEmpty());
    EXPECT_TRUE(Oem()->GetBOM().isEmpty());
}

TEST(SmartEncoderW, DetectByteOrderMarks)
{
    struct Case
    {
        QByteArray bytes;
        TEncoderClass encoder;
        int bom;
    };
    // Each case gives the input, the class Detect should pick and the mark length it should report
    // through its out parameter; bom starts at -1 so that a value that is never written shows up.
    const Case cases[] = {
        { B("\xEF\xBB\xBF<?xml encoding=\"windows-1251\"?>", 34), Utf8(), 3 }, // the mark wins
        { B("\xFF\xFE<\0", 4), Utf16(), 2 },
        { B("\xFE\xFF\0<", 4), Utf16BE(), 2 },
        { QByteArray(), Utf8(), 3 }, // nothing compared: taken as UTF-8
        { B("\xEF", 1), Utf8(), 3 }, // a short header is compared over its own length
        { B("\xFF", 1), Utf16(), 2 },
        { B("\xEF\xBB\x00", 3), Null(), 0 },
    };
    for (const Case &c : cases) {
        int bom = -1;
        EXPECT_EQ(Encoders().Detect(c.bytes, bom).Encoder, c.encoder) << c.bytes.toHex().constData();
        EXPECT_EQ(bom, c.bom) << c.bytes.toHex().constData();
    }
}

TEST(SmartEncoderW, DetectFromDeclarationAndMeta)
{
    struct Case
    {
        const char *text;
        TEncoderClass encoder;
    };
    const Case cases[] = {
        { "<?xml version=\"1.0\"?><a/>", Utf8() },
        { "<?XML VERSION=\"1.0\" ENCODING=\"WINDOWS-1251\"?>", Win1251() },
        { "<?xml version='1.0' encoding='cp1251'?>", Win1251() },
        { "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", Null() },
        { "<?xml encoding=\"unicode\"?>", Utf16() },
        { "<?xml encoding=oem?>", Utf8() }, // an unquoted value collects nothing
        { "<?xml encoding = = \"oem\"?>", Utf8() }, // a second "=" ends the scan
        { "<?xml encoding \"oem\" = \"cp1251\"?>", Utf8() }, // a quote before the "=" ends it
        { "<?xml encoding=\"cp1251?>", Win1251() }, // the "?>" closes an open quote
        { "<?xml version=\"1.0\"?><a encoding=\"oem\"/>", Utf8() },
        { "<?xml version=\"1.0\" encoding=\"oem\"", Utf8() }, // no "?>"
        { "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", Win1251() },
        { "<meta charset=utf-8>", Utf8() },
        { "<meta charset = 'OEM'>", Oem() },
        { "<meta name=x><meta charset=\"utf8\">", Utf8() },
        { "<meta charset=\"utf8>", Null() }, // not closed in the tag
        { "<meta \"charset=utf-8\">", Utf8() }, // the quote is before "charset"
        { "<meta charset\"=utf-8>", Null() }, // a quote before the "="
        { "<meta charset==utf-8>", Null() },
        { "<meta charset=utf-8", Null() }, // a meta without ">" ends the search
        { "plain text", Null() },
        { "\xC0\xC1\xC2", Null() },
    };
    // With no mark, the encoding comes from an XML declaration ending in "?>" or else from a meta
    // tag; a declaration without an encoding means UTF-8, and an unknown name or no hint means the
    // null class.
    for (const Case &c : cases)
        EXPECT_EQ(Encoders().Detect(QByteArray(c.text)).Encoder, c.encoder) << c.text;

    // Only the first 1024 bytes are looked at.
    const QByteArray late = QByteArray(1024, ' ') + "<?xml encoding=\"oem\"?>";
    // Here the declaration starts at byte 1024, wholly past the window.
    EXPECT_EQ(Encoders().Detect(late).Encoder, Null());
    const QByteArray edge = QByteArray(1000, ' ') + "<?xml encoding=\"oem\"?>";
    // Here the 22-byte declaration spans bytes 1000 to 1021, inside the window.
    EXPECT_EQ(Encoders().Detect(edge).Encoder, Oem());
}

TEST(SmartEncoderW, SaveTextToFile)
{
    TempDir dir;
    const QString name = dir.file(QStringLiteral("t.txt"));
    // True asks for the class's mark to be written before the text.
    TEncoders::SaveTextToFile(name, QStringLiteral("a long text"), true, Utf8());
    EXPECT_EQ(ReadFileBytesW(name),
        QByteArray("\xEF\xBB\xBF"
                   "a long text"));
    TEncoders::SaveTextToFile(name, QStringLiteral("Я"), false, Win1251()); // truncates
    EXPECT_EQ(ReadFileBytesW(name), QByteArray("\xDF"));
    // With no class given, UTF-16LE is used, so a mark is written as FF FE before the text.
    TEncoders::SaveTextToFile(name, QStringLiteral("A"), true); // UTF-16LE by default
    EXPECT_EQ(ReadFileBytesW(name),
        B("\xFF\xFE"
          "A\0",
            4));
    // A path inside a directory that does not exist cannot be opened, and the failure is reported
    // as an Exception.
    EXPECT_THROW(TEncoders::SaveTextToFile(dir.file(QStringLiteral("no/such/dir/x")), u"x", true), Exception);
}
