/*
 * Checks that TDownloadList keeps one row per sender number, placed where that sender first
 * appears among the free text lines, and that later setters update that row in place.
 */
#include "toolkit/DownloadList.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(DownloadList, OneRowPerSenderAndLinesInTheOrderTheyCome)
{
    QLocale::setDefault(QLocale::c());
    TDownloadList list;
    list.AddLine(QStringLiteral("first line"));
    list.SetURL(-7, QStringLiteral("http://h/a"));
    list.SetURL(3, QStringLiteral("http://h/b"));
    list.SetState(-7, QStringLiteral("приём"));
    list.SetContentLength(-7, 2000);
    list.SetReceived(-7, 500);
    list.SetReceived(3, 1234567);
    list.SetStatus(3, QStringLiteral("200 OK"));
    list.AddLine(QStringLiteral("second line"));
    list.SetReceived(-7, 2000); // an update, no new row
    list.SetContentLength(5, 0);

    // Received reaching the content length shows "100 %: 2000 из 2000". A size with no content
    // length shows the bare number. Sender 5, given only length 0, still shows "100 %: 0 из 0".
    EXPECT_EQ(list.Texts(), (QStringList { "first line", "http://h/a | приём | 100 %: 2000 из 2000 | ",
                                "http://h/b |  | 1234567 | 200 OK", "second line", " |  | 100 %: 0 из 0 | " }));
    EXPECT_EQ(list.RowText(3, TDownloadList::colStatus), "200 OK");
    list.Clear();
    EXPECT_TRUE(list.Texts().isEmpty());
    EXPECT_FALSE(list.HasRow(3));
}
