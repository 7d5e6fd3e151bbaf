/*
 * Checks the Windows-1251 and OEM code page conversions: every byte value survives a decode and
 * re-encode, a few known characters map to fixed bytes in both directions, and a character the
 * code page cannot hold is encoded as a question mark.
 */
#include "platform/CodePages.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(CodePages, Win1251RoundTripsEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // All 256 values are present, so any byte whose decoded character does not encode back to that
    // same byte fails the equality.
    EXPECT_EQ(ToWin1251(FromWin1251(all)), all);
}

TEST(CodePages, OemRoundTripsEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToOem(FromOem(all)), all);
}

TEST(CodePages, KnownCharacters)
{
    const QString text = QStringLiteral("Ёлка №5 — €");
    EXPECT_EQ(ToWin1251(text), QByteArray("\xA8\xEB\xEA\xE0 \xB9" "5 \x97 \x88"));
    EXPECT_EQ(FromWin1251("\xC0\xFF"), QStringLiteral("Ая"));
    EXPECT_EQ(ToOem(QStringLiteral("Привет")), QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2"));
    EXPECT_EQ(FromOem("\xF0\xF1"), QStringLiteral("Ёё"));
}

TEST(CodePages, UnmappableBecomesQuestionMark)
{
    EXPECT_EQ(ToWin1251(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    EXPECT_EQ(ToOem(QStringLiteral("\u20AC")), QByteArray("?"));
}
