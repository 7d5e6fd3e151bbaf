// The personal LED list on its INI file, and its opening at start.

#include "platform/CodePages.h"
#include "support/TempDir.h"
#include "windows/MyLedsContainer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A missing or unreadable file reads as empty bytes.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<qint32> Ids(const TMyLedsContainer &list)
{
    QList<qint32> ids;
    for (const TMyLedItem &item : list.Items())
        ids << item.Id;
    return ids;
}

// Runs action and returns the message of any Exception it throws, or an empty string if nothing is
// thrown; other exception types pass through.
QString RaisedMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &error) {
        return error.Message();
    }
    return QString();
}

// A list on a file of its own, empty at first.
class PersonalList : public testing::Test
{
protected:
    TempDir dir;
    // dir is declared first, so it exists when list is constructed on a file inside it that is not
    // yet created.
    TMyLedsContainer list { dir.file(QStringLiteral("list.dat")) };
};

TEST_F(PersonalList, WritesTheThreeSectionsInOrder)
{
    list.Add(QStringLiteral("Лампа"), QStringLiteral("XP-E"), QStringLiteral("R3"));
    list.Add(QStringLiteral("Фонарь"), QStringLiteral("XM-L"), QStringLiteral("T6"));
    // Each Add rewrites the file in Windows-1251 with CRLF line ends: captions, families and bins
    // in three sections keyed by id.
    EXPECT_EQ(ReadAll(list.FileName()),
        Platform::ToWin1251(u"[Captions]\r\n1=Лампа\r\n2=Фонарь\r\n[Families]\r\n1=XP-E\r\n2=XM-L\r\n"
                            u"[Bins]\r\n1=R3\r\n2=T6\r\n"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items()[1].Caption, QStringLiteral("Фонарь"));
    EXPECT_EQ(list.Items()[1].Family, QStringLiteral("XM-L"));
    EXPECT_EQ(list.Items()[1].Bin, QStringLiteral("T6"));
    // Another store on the same file sees the same list.
    EXPECT_EQ(TMyLedsContainer(list.FileName()).Count(), 2);
}

TEST_F(PersonalList, NewIdsFollowTheGreatestLeft)
{
    EXPECT_EQ(list.NewId(), 1);
    for (const char *caption : { "a", "b", "c" })
        list.Add(QString::fromLatin1(caption), QStringLiteral("F"), QStringLiteral("B"));
    EXPECT_EQ(Ids(list), (QList<qint32> { 1, 2, 3 }));
    // Removing the greatest id lets that id be given out again.
    list.Delete(3);
    EXPECT_EQ(list.NewId(), 3);
    list.Add(QStringLiteral("c"), QStringLiteral("F"), QStringLiteral("B"));
    // Only the greatest remaining id counts: 3 is left, so the next id is 4, and the gap at 1
    // stays.
    list.Delete(1);
    EXPECT_EQ(list.NewId(), 4);
    // An id that is not in the list changes nothing.
    list.Delete(-1);
    EXPECT_EQ(Ids(list), (QList<qint32> { 2, 3 }));
}

TEST_F(PersonalList, DuplicatesIgnoreTheCaseOfLatinLettersOnly)
{
    list.Add(QStringLiteral("Cree XP-E"), QStringLiteral("XP-E"), QStringLiteral("R3"));
    list.Add(QStringLiteral("Лампа"), QStringLiteral("XP-E"), QStringLiteral("R3"));
    const QByteArray before = ReadAll(list.FileName());

    // The refused Add throws with this message and leaves the file byte for byte as it was.
    EXPECT_EQ(RaisedMessage([&] { list.Add(QStringLiteral("cREE xp-e"), QStringLiteral("X"), QStringLiteral("Y")); }),
        QStringLiteral("Элемент с такой подписью уже существует!"));
    EXPECT_EQ(ReadAll(list.FileName()), before);
    EXPECT_EQ(list.IdOfCaption(QStringLiteral("CREE XP-E")), 1);
    // Cyrillic letter case makes a different caption.
    EXPECT_EQ(list.IdOfCaption(QStringLiteral("ЛАМПА")), -1);
    // Accepted as a new caption, becoming the third entry.
    list.Add(QStringLiteral("ЛАМПА"), QStringLiteral("XP-E"), QStringLiteral("R4"));
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(PersonalList, RefusesWhatTheFileCannotHold)
{
    for (const QString &caption : { QStringLiteral("LED ★"), QStringLiteral("   "), QStringLiteral("a\nb") })
        EXPECT_FALSE(RaisedMessage([&] { list.Add(caption, QStringLiteral("F"), QStringLiteral("B")); }).isEmpty())
            << caption.toStdString();
    // All three refusals leave the list empty and create no file.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(QFile::exists(list.FileName()));
}

TEST_F(PersonalList, RenameKeepsTheEntryAndRefusesDuplicates)
{
    list.Add(QStringLiteral("a"), QStringLiteral("F1"), QStringLiteral("B1"));
    list.Add(QStringLiteral("b"), QStringLiteral("F2"), QStringLiteral("B2"));
    // Clashes with entry 1's "a" once Latin case is ignored.
    EXPECT_FALSE(RaisedMessage([&] { list.Rename(2, QStringLiteral("A")); }).isEmpty());
    list.Rename(2, QStringLiteral("B")); // its own caption in another case
    list.Rename(1, QStringLiteral("Новое"));
    // Renaming keeps the ids, their order and each entry's family.
    ASSERT_EQ(Ids(list), (QList<qint32> { 1, 2 }));
    EXPECT_EQ(list.Items()[0].Caption, QStringLiteral("Новое"));
    EXPECT_EQ(list.Items()[0].Family, QStringLiteral("F1"));
    EXPECT_EQ(list.Items()[1].Caption, QStringLiteral("B"));
}

TEST(MyLedsContainer, AKeyThatIsNoIdIsSkippedAndKept)
{
    TempDir dir;
    const QString path
        = dir.write(QStringLiteral("list.dat"), "[Captions]\r\nx=bad\r\n5=five\r\n[Families]\r\n5=XP-E\r\nx=XM-L\r\n");
    TMyLedsContainer list(path);
    ASSERT_EQ(Ids(list), (QList<qint32> { 5 }));
    EXPECT_EQ(list.Items()[0].Bin, QString()); // missing in "Bins"
    // x is listed once, though it appears in two sections.
    EXPECT_EQ(list.SkippedKeys(), QStringList { QStringLiteral("x") });
    EXPECT_EQ(list.NewId(), 6);
    list.Add(QStringLiteral("six"), QStringLiteral("F"), QStringLiteral("B"));
    // Rewriting the file after Add keeps the skipped line.
    EXPECT_TRUE(ReadAll(path).contains("x=bad"));
}

TEST(MyLedsContainer, StartImportsTheOlderListOnceInItsOrder)
{
    TempDir dir;
    const QString newPath = dir.file(QStringLiteral("Quarvel_MyLedsV2.dat"));
    const QString oldPath = dir.write(QStringLiteral("Quarvel_MyLeds.ini"),
        Platform::ToWin1251(u"[Family]\r\nB=XM-L\r\nA=XP-E\r\n[Bin]\r\nA=R3\r\nB=T6\r\n"));
    EXPECT_EQ(OpenMyLedsList(newPath, oldPath), QString());
    ASSERT_TRUE(MyLedsList);
    ASSERT_EQ(MyLedsList->Count(), 2);
    EXPECT_EQ(MyLedsList->Items()[0].Id, 1);
    EXPECT_EQ(MyLedsList->Items()[0].Caption, QStringLiteral("B"));
    EXPECT_EQ(MyLedsList->Items()[0].Bin, QStringLiteral("T6"));
    EXPECT_EQ(MyLedsList->Items()[1].Id, 2);
    EXPECT_EQ(MyLedsList->Items()[1].Family, QStringLiteral("XP-E"));
    // The older file is left in place.
    EXPECT_TRUE(QFile::exists(oldPath));

    // The new file exists now: the older one is not read again.
    MyLedsList->Delete(1);
    EXPECT_EQ(OpenMyLedsList(newPath, oldPath), QString());
    EXPECT_EQ(MyLedsList->Count(), 1);
    // Closes the global list so later tests start without one.
    CloseMyLedsList();
}

TEST(MyLedsContainer, StartGoesOnPastABrokenFileWithOneNote)
{
    TempDir dir;
    // A key that is not an id makes the start return a note naming the file, yet the list still
    // opens, empty.
    const QString newPath = dir.write(QStringLiteral("new.dat"), "[Captions]\r\nbad=x\r\n");
    const QString note = OpenMyLedsList(newPath, dir.file(QStringLiteral("none.ini")));
    EXPECT_TRUE(note.contains(newPath)) << note.toStdString();
    ASSERT_TRUE(MyLedsList);
    EXPECT_EQ(MyLedsList->Count(), 0);
    CloseMyLedsList();
}

TEST_F(PersonalList, ImportSkipsCaptionsAlreadyListedAndGoesOn)
{
    list.Add(QStringLiteral("b"), QStringLiteral("F"), QStringLiteral("B"));
    const QString old = dir.write(QStringLiteral("old.ini"), "[Family]\r\nB=XM-L\r\nA=XP-E\r\n[Bin]\r\nA=R3\r\n");
    // Import returns the captions it skipped. B clashes with the listed b and is left out, while A
    // is added with id 2 and its bin.
    EXPECT_EQ(list.ImportOldList(old), QStringList { QStringLiteral("B") });
    ASSERT_EQ(Ids(list), (QList<qint32> { 1, 2 }));
    EXPECT_EQ(list.Items()[1].Caption, QStringLiteral("A"));
    EXPECT_EQ(list.Items()[1].Bin, QStringLiteral("R3"));
}

} // namespace
