// The LED selector's content, rows and geometry, on a small library.

#include "support/SelectorLibrary.h"
#include "support/TestData.h"
#include "windows/LedSelectorModel.h"
#include "windows/MyLedsContainer.h"

#include <gtest/gtest.h>

namespace {

class SelectorModel : public testing::Test
{
protected:
    void SetUp() override { OpenTestData(FDir, { { QStringLiteral("bins.xml"), SelectorLibraryXml } }); }
    void TearDown() override { ResetGlobalDataForTesting(); }

    TMyLedsContainer &MyList()
    {
        if (!FList)
            FList = std::make_unique<TMyLedsContainer>(FDir.file(QStringLiteral("my.dat")));
        return *FList;
    }

    // The rows as text: headers in brackets, personal entries with a "*",
    // library rows as their captions joined by "|".
    QStringList RowTexts(const QString &filter, int width = 3 * 120)
    {
        FModel.Load(GlobalLibrary, FList.get());
        FModel.Build(filter, width, {});
        QStringList texts;
        for (const TSelectorRow &row : FModel.Rows()) {
            const TSelectorGroup &group = FModel.Data()[std::size_t(row.Group)];
            QStringList captions;
            for (int item : row.Items)
                captions << group.Items[std::size_t(item)].Caption;
            if (row.Kind == TSelectorRow::Header)
                texts << QLatin1Char('[') + group.Caption + QLatin1Char(']');
            else
                texts << (row.Kind == TSelectorRow::MyListEntry ? QStringLiteral("*") : QString())
                        + captions.join(QLatin1Char('|'));
        }
        return texts;
    }

    TempDir FDir;
    std::unique_ptr<TMyLedsContainer> FList;
    TLedSelectorModel FModel;
};

TEST_F(SelectorModel, ContentFollowsTheLibraryGroupsAndThePersonalList)
{
    // No personal list, or an empty one: no heading for it. Unknown members stay as blanks.
    EXPECT_EQ(RowTexts(QString()),
        (QStringList { QStringLiteral("[Cree]"), QStringLiteral("XPE|Nova QT-E|"), QStringLiteral("XM-L"),
            QStringLiteral("[unsorted]"), QStringLiteral("Лампа") }));
    MyList();
    EXPECT_EQ(RowTexts(QString()).first(), QStringLiteral("[Cree]"));

    // A personal entry of an LED the library lacks is not shown but stays.
    MyList().Add(QStringLiteral("Старый"), QStringLiteral("Gone"), QStringLiteral("A1"));
    EXPECT_EQ(
        RowTexts(QString()).mid(0, 2), (QStringList { QStringLiteral("[Мой список]"), QStringLiteral("[Cree]") }));
    MyList().Add(QStringLiteral("Кухня"), QStringLiteral("XP-E"), QStringLiteral("R3"));
    EXPECT_EQ(RowTexts(QString()).mid(0, 3),
        (QStringList { QStringLiteral("[Мой список]"), QStringLiteral("*Кухня"), QStringLiteral("[Cree]") }));
    EXPECT_EQ(MyList().Count(), 2);

    const TSelectorItem &xpe = FModel.Data()[1].Items[0];
    EXPECT_EQ(xpe.Family, QStringLiteral("XPE"));
    EXPECT_EQ(xpe.Bin, QString());
    EXPECT_EQ(xpe.SearchText, QStringLiteral("XP-E Cree XP-E XPE"));
}

TEST_F(SelectorModel, FilterDropsGroupsWithoutMatchesAndFindsTheSingleMatch)
{
    MyList().Add(QStringLiteral("Кухня"), QStringLiteral("XP-E"), QStringLiteral("R3"));
    EXPECT_EQ(RowTexts(QStringLiteral("  xml2 ")), (QStringList { QStringLiteral("[Cree]"), QStringLiteral("XM-L") }));
    EXPECT_EQ(FModel.SingleMatchFamily(), QStringLiteral("XM-L"));
    EXPECT_EQ(FModel.SingleMatchBin(), QString());

    // The personal entry is searched by its family and caption too.
    EXPECT_EQ(
        RowTexts(QStringLiteral("кух")), (QStringList { QStringLiteral("[Мой список]"), QStringLiteral("*Кухня") }));
    EXPECT_EQ(FModel.SingleMatchBin(), QStringLiteral("R3"));

    // The same LED in the personal list and in a group: two matches, none single.
    EXPECT_EQ(RowTexts(QStringLiteral("xp")).size(), 4);
    EXPECT_EQ(FModel.SingleMatchFamily(), QString());
    EXPECT_EQ(RowTexts(QStringLiteral("nothing")), QStringList());
}

TEST_F(SelectorModel, RowsWrapAtTheColumnCount)
{
    EXPECT_EQ(RowTexts(QString(), 2 * 120).at(1), QStringLiteral("XPE|Nova QT-E|"));
    EXPECT_EQ(RowTexts(QString(), 4 * 120).at(1), QStringLiteral("XPE|Nova QT-E||XM-L"));
    EXPECT_EQ(FModel.RowTop(2), 60 + 100);
    EXPECT_EQ(FModel.TotalHeight(), 60 + 100 + 60 + 100);
    EXPECT_EQ(FModel.RowAt(159), 1);
    EXPECT_EQ(FModel.RowAt(160), 2);
    EXPECT_EQ(FModel.RowAt(320), -1);
    // Blank cells and headers take no focus.
    EXPECT_TRUE(FModel.Focusable(1, 1));
    EXPECT_FALSE(FModel.Focusable(1, 2));
    EXPECT_FALSE(FModel.Focusable(0, 0));
    EXPECT_FALSE(FModel.Focusable(1, 4));
}

TEST_F(SelectorModel, ScrollsToTheLastCandidateOfTheChosenLED)
{
    MyList().Add(QStringLiteral("a"), QStringLiteral("Лампа"), QStringLiteral("R1"));
    MyList().Add(QStringLiteral("b"), QStringLiteral("xpe"), QStringLiteral("R3"));
    MyList().Add(QStringLiteral("c"), QStringLiteral("XPE"), QStringLiteral("R4"));
    FModel.Load(GlobalLibrary, &MyList());
    TLedSelectorModel::TLocate locate { true, QStringLiteral("XPE"), QStringLiteral("r3"), -1, {} };
    // "b" has the bin: the personal list stops there, and the library's entry
    // of the LED, in a later group, is the last candidate.
    EXPECT_EQ(FModel.Build(QString(), 360, locate), 5);
    locate.Family = QStringLiteral("Лампа");
    EXPECT_EQ(FModel.Build(QString(), 360, locate), 8);
    // The last candidate wins even when the filter hides it: no scrolling.
    locate.Family = QStringLiteral("XPE");
    EXPECT_EQ(FModel.Build(QStringLiteral("b"), 360, locate), -1);
    // An LED handed in under a synonym is found by its identifier.
    EXPECT_EQ(FModel.Build(QString(), 360, { true, QStringLiteral("Cree XP-E"), QString(), -1, {} }), -1);
    EXPECT_EQ(
        FModel.Build(QString(), 360, { true, QStringLiteral("Cree XP-E"), QString(), -1, QStringLiteral("XPE") }), 5);
    // Without a chosen LED the row at the top stays there.
    EXPECT_EQ(FModel.Build(QString(), 360, locate), 5);
    EXPECT_EQ(FModel.Build(QString(), 360, { false, {}, {}, 6, {} }), 6);
}

TEST_F(SelectorModel, HintsNameTheLEDAndItsBestKnownFlux)
{
    MyList().Add(QStringLiteral("a"), QStringLiteral("XP-E"), QStringLiteral("R2"));
    FModel.Load(GlobalLibrary, &MyList());
    EXPECT_EQ(SelectorItemHint(FModel.Data()[0].Items[0]), QStringLiteral("Cree XP-E\nПоток (бин R2): 80.0 lm"));
    EXPECT_EQ(SelectorItemHint(FModel.Data()[1].Items[0]), QStringLiteral("Cree XP-E\nПоток (бин R3): 90.0 lm"));
    EXPECT_EQ(SelectorItemHint(FModel.Data()[1].Items[2]), QString()); // a blank entry
}

TEST(SelectorColumns, WidthsSpreadTheRemainder)
{
    EXPECT_EQ(SelectorColumnWidths(359), (std::vector<int> { 120, 120, 120 }));
    EXPECT_EQ(SelectorColumnWidths(725), (std::vector<int> { 120, 121, 121, 121, 121, 121 }));
    EXPECT_EQ(SelectorColumnWidths(0), (std::vector<int> { 120, 120, 120 }));
    EXPECT_EQ(SelectorColumnWidths(480), (std::vector<int> { 120, 120, 120, 120 }));
}

} // namespace
