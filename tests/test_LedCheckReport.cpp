/*
 * Tests the report that lists an LED's check lines and writes them into a text document.
 * BuildCheckReport returns no lines without an LED name. For a library LED it returns a list that
 * opens with a section heading followed by an ordinary line, and it also points the TAppLED passed
 * in at that LED. WriteCheckReport and CheckSeverityColor are tested with no library loaded: each
 * severity maps to a fixed colour, headings are underlined, and fatal lines are bold.
 */
#include "support/TempDir.h"
#include "support/TestData.h"
#include "windows/LedCheckReport.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

TEST(LedCheckReport, NoLedNoReport)
{
    TempDir dir;
    OpenEmptyTestData(dir);
    TAppLED led;
    EXPECT_TRUE(BuildCheckReport(led, QString()).isEmpty());
    ResetGlobalDataForTesting();
}

TEST(LedCheckReport, SectionsAndLinesOfTheLed)
{
    TempDir dir;
    OpenTestData(dir,
        { { QStringLiteral("bins.xml"),
            "<library><leds><led Name=\"A\"><bins><bin name=\"X\" value=\"1\"/></bins></led></leds></library>" } });
    TAppLED led;
    // The library holds one LED, "A", with one bin. This is enough for a report of at least three
    // lines, and the call leaves led named after it.
    const QList<TCheckReportLine> lines = BuildCheckReport(led, QStringLiteral("A"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.front().Section);
    EXPECT_FALSE(lines[1].Section);
    EXPECT_EQ(led.LibraryName(), QStringLiteral("A"));
    ResetGlobalDataForTesting();
}

TEST(LedCheckReport, HeadingsLinesAndColours)
{
    const QRgb normal = qRgb(1, 2, 3);
    EXPECT_EQ(CheckSeverityColor(csOk, normal), qRgb(0x00, 0x80, 0x00));
    EXPECT_EQ(CheckSeverityColor(csWarning, normal), qRgb(0xFF, 0x80, 0x40));
    EXPECT_EQ(CheckSeverityColor(csError, normal), qRgb(0xFF, 0x00, 0x00));
    EXPECT_EQ(CheckSeverityColor(csFatal, normal), qRgb(0xFF, 0x00, 0x00));
    // Severity 0 matches none of the four named severities, so the caller's normal colour comes
    // back unchanged.
    EXPECT_EQ(CheckSeverityColor(TCheckSeverity(0), normal), normal);

    // The angle brackets come back literally in the plain text, which shows that line text is
    // inserted as text and not parsed as markup.
    const QList<TCheckReportLine> lines = {
        { true, QStringLiteral("Общее"), csOk },
        { false, QStringLiteral("хорошо <ok>"), csOk },
        { true, QStringLiteral("Кривые"), csOk },
        { false, QStringLiteral("плохо"), csFatal },
    };
    QTextDocument document;
    WriteCheckReport(document, lines, normal);
    // The first heading opens the text; every later one follows an empty line.
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Общее\n - хорошо <ok>\n\nКривые\n - плохо\n"));
    // The blocks are: 0 the first heading, 1 its line, 2 the empty separator, 3 the second
    // heading, 4 the fatal line.
    const QTextBlock heading = document.findBlockByNumber(0);
    EXPECT_TRUE(heading.begin().fragment().charFormat().fontUnderline());
    const QTextCharFormat fatal = document.findBlockByNumber(4).begin().fragment().charFormat();
    EXPECT_EQ(fatal.foreground().color().rgb(), qRgb(0xFF, 0, 0));
    EXPECT_EQ(fatal.fontWeight(), QFont::Bold);
    const QTextCharFormat ok = document.findBlockByNumber(1).begin().fragment().charFormat();
    EXPECT_EQ(ok.foreground().color().rgb(), qRgb(0, 0x80, 0));
    EXPECT_NE(ok.fontWeight(), QFont::Bold);
}
