/*
 * Tests the whole-file helpers and UTF-16 helpers. Writing replaces earlier content, truncating it
 * and keeping embedded zero bytes. Reading a missing file raises EFOpenError, and LoadFromFileW
 * hands an open stream to a callback. The UTF-16 helpers read and write little-endian pairs and
 * swap byte pairs.
 */
#include "app/Exceptions.h"
#include "app/FileTools.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(FileTools, WholeFileRoundTripAndTruncate)
{
    TempDir dir;
    const QString name = dir.file(QStringLiteral("f.bin"));
    WriteFileBytesW(name, QByteArray("long content\0x", 14));
    EXPECT_EQ(ReadFileBytesW(name), QByteArray("long content\0x", 14));
    WriteFileBytesW(name, "short");
    EXPECT_EQ(ReadFileBytesW(name), QByteArray("short"));
    WriteFileBytesW(name, "");
    EXPECT_EQ(ReadFileBytesW(name), QByteArray());
}

TEST(FileTools, ReadMissingRaises)
{
    TempDir dir;
    EXPECT_THROW(ReadFileBytesW(dir.file(QStringLiteral("none"))), EFOpenError);
}

TEST(FileTools, LoadFromFileHandsTheStream)
{
    TempDir dir;
    const QString name = dir.write(QStringLiteral("l.txt"), "a\nb\n");
    QList<QByteArray> lines;
    LoadFromFileW(name, [&](QIODevice &s) {
        while (!s.atEnd())
            lines.append(s.readLine().trimmed());
    });
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b"}));
}

TEST(FileTools, Utf16AndByteSwap)
{
    EXPECT_EQ(BytesToUnicode(QByteArray("A\0B\0C", 5)), QStringLiteral("AB")); // odd byte dropped
    EXPECT_EQ(UnicodeToBytes(QStringLiteral("Я")), QByteArray("\x2F\x04", 2));
    // Unlike BytesToUnicode, which drops an odd trailing byte, SwapBytePairs pads it with a zero
    // to complete the pair, so 3 bytes become 4.
    EXPECT_EQ(SwapBytePairs(QByteArray("\x04\x2F\x00", 3)), QByteArray("\x2F\x04\x00\x00", 4));
    EXPECT_EQ(BytesToUnicode(SwapBytePairs(QByteArray("\x04\x2F", 2))), QStringLiteral("Я"));
}
