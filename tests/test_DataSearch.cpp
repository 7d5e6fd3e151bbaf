/*
 * Tests where a named data file is looked for: beside the executable, in the user's data home, in
 * each $XDG_DATA_DIRS entry, then in the share folder of the executable's prefix. The fixture
 * points the XDG variables at a temporary root and restores them after each test. Lookup returns
 * the first place holding a regular file and creates nothing, while the user's copy path is
 * created on request.
 */
#include "app/AppUtils.h"
#include "app/DataSearch.h"
#include "app/WideSysUtils.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The program in <root>/prefix/bin, the user's data in <root>/user, two
// installation folders in $XDG_DATA_DIRS.
class DataSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The variables are process-wide, so the saved values are put back in TearDown for later
        // tests.
        FSavedDataHome = qgetenv("XDG_DATA_HOME");
        FSavedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(FRoot.file(QStringLiteral("user"))));
        qputenv("XDG_DATA_DIRS",
            QFile::encodeName(FRoot.file(QStringLiteral("sys1")) + u':' + FRoot.file(QStringLiteral("sys2"))));
        FFiles.AppName = QStringLiteral("Quarvel");
        // The executable folder is set directly; the last place, prefix/share, is derived from it
        // by going up from prefix/bin.
        FFiles.SetExeFolderForTesting(FRoot.file(QStringLiteral("prefix/bin")));
        QDir().mkpath(FRoot.file(QStringLiteral("prefix/bin")));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", FSavedDataHome);
        qputenv("XDG_DATA_DIRS", FSavedDataDirs);
    }

    QString place(const char *relative) const { return FRoot.file(QString::fromLatin1(relative)); }

    TempDir FRoot;
    TFiles FFiles;
    QByteArray FSavedDataHome;
    QByteArray FSavedDataDirs;
};

const QString Name = QStringLiteral("Data.container");

} // namespace

TEST_F(DataSearchTest, PlacesInOrderAndTheFirstFileFoundWins)
{
    // AppName is used as given under the user folder and lower-cased under the shared folders:
    // "Quarvel" against "quarvel".
    const QStringList expected { place("prefix/bin/Data/Data.container"), place("user/Quarvel/Data/Data.container"),
        place("sys1/quarvel/Data/Data.container"), place("sys2/quarvel/Data/Data.container"),
        place("prefix/share/quarvel/Data/Data.container") };
    EXPECT_EQ(DataFileCandidates(FFiles, Name), expected);
    EXPECT_EQ(FindDataFile(FFiles, Name), QString());

    // Filled from the last place to the first: each new one takes over.
    for (qsizetype i = expected.size() - 1; i >= 0; --i) {
        // mid strips the root and its separator, leaving the relative path that write expects.
        FRoot.write(expected[i].mid(FRoot.path().size() + 1), "x");
        EXPECT_EQ(FindDataFile(FFiles, Name), expected[i]) << i;
    }
}

TEST_F(DataSearchTest, AFolderInPlaceOfTheFileIsPassedOver)
{
    // A folder with the file's name in the first place is no match, so the search goes on to the
    // last shared folder.
    QDir().mkpath(place("prefix/bin/Data/Data.container"));
    FRoot.write(QStringLiteral("sys2/quarvel/Data/Data.container"), "x");
    EXPECT_EQ(FindDataFile(FFiles, Name), place("sys2/quarvel/Data/Data.container"));
}

TEST_F(DataSearchTest, LookingCreatesNoFolder)
{
    FindDataFile(FFiles, Name);
    EXPECT_FALSE(DirectoryExistsW(place("user/Quarvel")));
    EXPECT_FALSE(DirectoryExistsW(place("prefix/bin/Data")));
    // The user's copy, which an update writes, is the one place made on request.
    EXPECT_EQ(UserDataFile(FFiles, Name), place("user/Quarvel/Data/Data.container"));
    EXPECT_TRUE(DirectoryExistsW(place("user/Quarvel/Data")));
}

TEST_F(DataSearchTest, DataDirsRelativeEntriesIgnoredAndEmptyMeansTheDefault)
{
    // The relative entry and the empty entry between the two colons are skipped, leaving sys1 as
    // the third of four places.
    qputenv("XDG_DATA_DIRS", QByteArray("relative/share::") + QFile::encodeName(place("sys1")));
    QStringList places = DataFileCandidates(FFiles, Name);
    EXPECT_EQ(places.size(), 4);
    EXPECT_EQ(places[2], place("sys1/quarvel/Data/Data.container"));

    // An empty variable means the defaults /usr/local/share then /usr/share, in the same position
    // in the list.
    qputenv("XDG_DATA_DIRS", "");
    places = DataFileCandidates(FFiles, Name);
    ASSERT_EQ(places.size(), 5);
    EXPECT_EQ(places[2], QStringLiteral("/usr/local/share/quarvel/Data/Data.container"));
    EXPECT_EQ(places[3], QStringLiteral("/usr/share/quarvel/Data/Data.container"));
}
