/*
 * Tests the LED list's helper functions: cell text with half-to-even rounding, which columns show
 * at start and how that choice is saved as text, sorting with a one-milliampere tolerance on
 * currents, filtering by search terms and tags, splitting a browser command, CSV export, and
 * building rows from a loaded library. Rows come from the local Row helper, which also puts the
 * lowered name into the search text so filters can match names. SortedOrder returns an order of
 * indices into the row vector, and Names turns that order back into names for comparison.
 */
#include "windows/LedListModel.h"

#include "app/FloatFormat.h"
#include "library/XMLSimpleParse.h"
#include "model/LEDClass.h"
#include "windows/SearchMatches.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace LedList;

namespace {

// Every other field keeps its default, so each row holds the same value in the columns it does not
// set.
TLedRow Row(const QString &name, double iNom = 0, double fluxMax = 0)
{
    TLedRow row;
    row.Name = name;
    row.INom = iNom;
    row.FluxMax = fluxMax;
    row.FluxUnits = QStringLiteral("лм");
    TSearchQuery::AppendLowered(row.SearchText, name);
    return row;
}

// Maps an order of indices from SortedOrder back to names, so the expected orders can be written
// as names.
QStringList Names(const std::vector<TLedRow> &rows, const std::vector<int> &order)
{
    QStringList names;
    for (int i : order)
        names << rows[i].Name;
    return names;
}

} // namespace

TEST(LedListModel, RoundsHalvesToTheEvenMultipleBeforeFormatting)
{
    struct
    {
        int Column;
        double Value;
        const char *Text;
    } const cases[] = {
        {ColINom, 20, "25"},     {ColINom, 360, "350"},     {ColINom, 362.5, "350"},
        {ColINom, 387.5, "400"}, {ColFlux, 102.5, "100 лм"}, {ColFlux, 107.5, "110 лм"},
        {ColIMax, 12.4, "0"},    {ColIMin, 0, "0"},          {ColINom, 12.4, ""},
        {ColPMax, 0.04, ""},     {ColUMax, 0.25, "0.2"},     {ColEfficacy, 0, " лм/Вт"},
        {ColEfficacy, 85.5, "86 лм/Вт"}, {ColFlux, 0, " лм"},
    };
    for (const auto &c : cases) {
        // A fresh row for each case, so only the column under test differs from the defaults.
        TLedRow row = Row(QStringLiteral("X"));
        switch (c.Column) {
        case ColINom: row.INom = c.Value; break;
        case ColIMin: row.IMin = c.Value; break;
        case ColIMax: row.IMax = c.Value; break;
        case ColPMax: row.PMax = c.Value; break;
        case ColUMax: row.UMax = c.Value; break;
        case ColFlux: row.FluxMax = c.Value; break;
        case ColEfficacy: row.Efficacy = c.Value; break;
        }
        QString expected = QString::fromUtf8(c.Text);
        // The expected texts are written with a dot, and swapping in the system separator keeps
        // the test valid under any locale, so 0.2 becomes 0,2 where a comma is used.
        expected.replace(u'.', SystemDecimalSeparator());
        EXPECT_EQ(CellText(row, c.Column), expected) << c.Column << " " << c.Value;
    }
}

TEST(LedListModel, StartsWithTheMinimumsHiddenAndKeepsTheUsersColumns)
{
    for (int column = 0; column < ColumnCount; ++column)
        EXPECT_EQ(ShownAtStart(column), column != ColIMin && column != ColPMin && column != ColUMin) << column;
    EXPECT_EQ(ColumnTitle(ColEfficacy), QStringLiteral("Светоотдача на номинале"));

    // Kept columns come back as they were; damaged text gives the start set.
    std::vector<bool> kept(ColumnCount, false);
    kept[ColLink] = true;
    // A set with only the link column shown survives the round trip through text.
    EXPECT_EQ(ShownColumnsFromText(ShownColumnsText(kept)), kept);
    std::vector<bool> atStart(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column)
        atStart[size_t(column)] = ShownAtStart(column);
    // Empty, all-zero, non-digit and wrongly sized texts all fall back to the start set instead of
    // being partly read.
    for (const char *text : {"", "00000000000000", "1111111111111", "111111111111x1", "111111111111111"})
        EXPECT_EQ(ShownColumnsFromText(text), atStart) << text;
}

TEST(LedListModel, CurrentsWithinOneMilliampereAreEqual)
{
    // The values 100.3, 100.0 and 100.6 lie within 1 mA of each other, so they tie and keep
    // library order a, b, c in both directions. Only x at 50 moves.
    std::vector<TLedRow> rows = {Row("a", 100.3), Row("x", 50), Row("b", 100.0), Row("c", 100.6)};
    EXPECT_EQ(Names(rows, SortedOrder(rows, ColINom, true)), (QStringList{"x", "a", "b", "c"}));
    EXPECT_EQ(Names(rows, SortedOrder(rows, ColINom, false)), (QStringList{"a", "b", "c", "x"}));

    // A chain of neighbours 0.5 mA apart: "equal" is not transitive, which a
    // sort that needs a strict weak ordering may answer by reading out of
    // bounds. Every row must come out exactly once.
    std::vector<TLedRow> chain;
    for (int i = 0; i < 300; ++i)
        chain.push_back(Row(QString::number(i), (i * 37 % 300) * 0.5));
    for (bool ascending : {true, false}) {
        std::vector<int> order = SortedOrder(chain, ColINom, ascending);
        // Sorting the indices back and comparing them with 0..299 proves the result is a
        // permutation, with no row lost or repeated.
        std::sort(order.begin(), order.end());
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(order[i], i);
    }
}

TEST(LedListModel, EqualValuesAndTextsKeepLibraryOrderInBothDirections)
{
    // The rows b, A and C share 10 lm of flux. Ascending puts a (5) first and descending puts it
    // last, and the three tied rows stay in library order both ways rather than being reversed.
    std::vector<TLedRow> rows = {Row("b", 0, 10), Row("A", 0, 10), Row("a", 0, 5), Row("C", 0, 10)};
    EXPECT_EQ(Names(rows, SortedOrder(rows, ColFlux, true)), (QStringList{"a", "b", "A", "C"}));
    EXPECT_EQ(Names(rows, SortedOrder(rows, ColFlux, false)), (QStringList{"b", "A", "C", "a"}));
    // Text ignores case: "A" and "a" are equal and keep their order.
    EXPECT_EQ(Names(rows, SortedOrder(rows, ColName, true)), (QStringList{"A", "a", "b", "C"}));
    // Descending, A and a still come in library order, so the direction does not flip ties.
    EXPECT_EQ(Names(rows, SortedOrder(rows, ColLink, false)), (QStringList{"C", "b", "A", "a"}));
}

TEST(LedListModel, FilterTextAndTagConditionsMustBothHold)
{
    // Only row 0 carries tag 7. Row 2 gets Cree appended to its search text, so a term that is not
    // in its name can still find it.
    std::vector<TLedRow> rows = {Row("Nova 3"), Row("Supernova"), Row("Nova X"), Row("Luxeon")};
    TSearchQuery::AppendLowered(rows[2].SearchText, u"Cree");
    rows[0].Tags = {TLedTag{7, false}};
    const auto hasTag7 = [](const TLedRow &row) { return row.Tags.size() == 1 && row.Tags[0].TagIndex == 7; };

    // Spaces around the term are dropped, and nova does not match Supernova even though Supernova
    // contains it.
    EXPECT_EQ(FilterRows(rows, QStringLiteral("  nova "), false, hasTag7), (std::vector<bool>{true, false, true, false}));
    // With the tag condition on, a row must pass both the text and hasTag7, which leaves only row
    // 0.
    EXPECT_EQ(FilterRows(rows, QStringLiteral("nova"), true, hasTag7), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(FilterRows(rows, QStringLiteral("cree"), false, hasTag7), (std::vector<bool>{false, false, true, false}));
    // A blank filter has no terms and shows every row.
    EXPECT_EQ(FilterRows(rows, QStringLiteral(" "), false, hasTag7), std::vector<bool>(4, true));
    EXPECT_EQ(FilterCaption(true), QStringLiteral("Фильтр(*)"));
    EXPECT_EQ(ListCaption(2), QStringLiteral("Список [2]"));
}

TEST(LedListModel, BrowserCommandKeepsTheLinkOneArgument)
{
    // The link holds a space, a quote and a semicolon, and the expected arguments show it is
    // passed as one untouched argument.
    const QString link = QStringLiteral("http://x.org/a b\"; rm -rf ~");
    struct
    {
        const char *Command;
        const char *Program;
        QStringList Arguments;
    } const cases[] = {
        {"\"/opt/my browser/ff\" \"%1\"", "/opt/my browser/ff", {link}},
        {"\"/opt/ff\" -osint -url \"%1\"", "/opt/ff", {"-osint", "-url", link}},
        {"/usr/bin/ff %1", "/usr/bin/ff", {link}},
        {"/usr/bin/ff", "/usr/bin/ff", {link}},
        {"\"/usr/bin/ff\"", "/usr/bin/ff", {link}},
        {"  /usr/bin/ff   --new-window  ", "/usr/bin/ff", {"--new-window"}},
        {"", "", {}},
    };
    for (const auto &c : cases) {
        // A quoted program path keeps its spaces, %1 is replaced by the whole link as one
        // argument, and a bare program gets the link as its only argument. An empty command gives
        // no program and no arguments.
        const TBrowserCall call = BrowserCall(QString::fromUtf8(c.Command), link);
        EXPECT_EQ(call.Program, QString::fromUtf8(c.Program)) << c.Command;
        EXPECT_EQ(call.Arguments, c.Arguments) << c.Command;
    }
}

TEST(LedListModel, CsvHoldsTheShownColumnsInOrderAndQuotesWhatNeedsIt)
{
    std::vector<TLedRow> rows = {Row("Plain", 350), Row("Say \"hi\", twice", 700)};
    rows[1].Group = QStringLiteral("G");
    // Rows are written in the given order {1, 0}, so the second row comes first, and ColPicture
    // adds nothing to either the header or the rows.
    const QString csv = RowsAsCsv(rows, {1, 0}, {ColGroup, ColPicture, ColName, ColINom});
    // The header field that holds a comma is quoted and embedded quotes are doubled. The empty
    // group of Plain leaves a leading comma, and each line ends with CRLF.
    EXPECT_EQ(csv, QStringLiteral("Группа,Название,I ном., мА\r\n").replace(QStringLiteral("I ном., мА"), QStringLiteral("\"I ном., мА\""))
                       + QStringLiteral("G,\"Say \"\"hi\"\", twice\",700\r\n,Plain,350\r\n"));
}

TEST(LedListModel, RowsNameTheFirstOrdinaryGroupOfAnyNameAndSearchAllTheirGroups)
{
    // "Twin" is the second LED's name and the first one's synonym: a member of
    // that name stands for both. "Solo" is listed twice, in other letter case.
    TXMLDoc doc;
    // The special news group is not an ordinary group, so Alpha is the first group for Solo,
    // reached through its synonym Twin.
    doc.LoadFromString(u"<library><groups><group special=\"news\"/>"
                       "<group name=\"Alpha\"><led name=\"twin\"/></group>"
                       "<group name=\"Beta\"><led name=\"SOLO\"/><led name=\"Twin\"/></group>"
                       "<group name=\"Гамма\"><led name=\"solo\"/></group></groups><leds>"
                       "<led Name=\"Solo\"><synonym value=\"Twin\"/><bins><bin name=\"a\" value=\"1\"/></bins></led>"
                       "<led Name=\"Twin\"><bins><bin name=\"a\" value=\"1\"/></bins></led>"
                       "<led Name=\"Loner\"><bins><bin name=\"a\" value=\"1\"/></bins></led>"
                       "</leds></library>");
    TQuarvelLibrary library;
    library.Load(doc);
    TLED led(QStringLiteral("/nonexistent/data.qvc"), TLED::TDataFile::Optional);
    // Rows come in library order Solo, Twin, Loner, and Loner belongs to no group, so its Group is
    // empty.
    const std::vector<TLedRow> rows = LoadRows(library, led);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Group, QStringLiteral("Alpha"));
    EXPECT_EQ(rows[1].Group, QStringLiteral("Alpha"));
    EXPECT_EQ(rows[2].Group, QString());
    const auto shown = [&rows](const char *text) {
        return FilterRows(rows, QString::fromUtf8(text), false, [](const TLedRow &) { return true; });
    };
    // Solo is found through Гамма, which lists it as solo, even though its row names Alpha.
    EXPECT_EQ(shown("гам"), (std::vector<bool>{true, false, false}));
    // Beta lists both SOLO and Twin, so both rows match, and the letter case of member names does
    // not matter.
    EXPECT_EQ(shown("beta"), (std::vector<bool>{true, true, false}));
    // The minus term drops Solo even though its synonym Twin matches.
    EXPECT_EQ(shown("twin -solo"), (std::vector<bool>{false, true, false}));
    // Terms are found in one target at a time, never across two.
    EXPECT_EQ(shown("solotwin"), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(shown("lon"), (std::vector<bool>{false, false, true}));
}
