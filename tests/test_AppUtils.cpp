/*
 * Tests the command-line splitter, the path helpers of TFiles, and the names and versions TMyApp
 * takes from a version block. FilesTest points the program folder at a temporary folder, while
 * application data and documents come from the special folders, which the test entry point moves
 * into a private temporary home. The path tests check both where a file would be and whether its
 * folder gets created.
 */
#include "app/AppUtils.h"
#include "app/PathUtils.h"
#include "app/Settings.h"
#include "app/SpecFolders.h"
#include "app/VersionInfo.h"
#include "app/WideSysUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(CMDLine, SplitsSwitchesAndParams)
{
    // The empty argument is dropped, a leading dash or slash marks a switch and is stripped from
    // it, and the first argument becomes the program path.
    const TCMDLine cmd({QStringLiteral("/opt/q/quarvel"), QString(), QStringLiteral("-x"), QStringLiteral("/y"),
                        QStringLiteral("z")});
    EXPECT_EQ(cmd.ProgramPath, QStringLiteral("/opt/q/quarvel"));
    EXPECT_EQ(cmd.Switches, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(cmd.Params, QStringList{QStringLiteral("z")});
}

TEST(CMDLine, ReadsOwnProcess)
{
    const TCMDLine cmd;
    // Built without arguments, it reads the process's own command line, so the path ends in this
    // test program's name.
    EXPECT_TRUE(cmd.ProgramPath.endsWith(QStringLiteral("test_AppUtils")));
}

class FilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        files.AppName = QStringLiteral("Quarvel");
        files.SetExeFolderForTesting(exe.path());
    }
    TempDir exe;
    TFiles files;
    // Read once when the fixture is built, and used as the expected base for application-data
    // paths.
    QString appData = SpecialFolders().SpecialFolderPath(CSIDL_APPDATA);
};

TEST_F(FilesTest, ExeFolderFileCreatesUnlessNoCreate)
{
    // A third argument of true asks that no folder be created; backslashes in the folder are
    // turned into slashes.
    const QString noCreate = files.ExeFolderFile(QStringLiteral("x.ini"), QStringLiteral("A\\B"), true);
    EXPECT_EQ(noCreate, exe.path() + QStringLiteral("/A/B/x.ini"));
    EXPECT_FALSE(DirectoryExistsW(exe.file(QStringLiteral("A"))));
    const QString created = files.ExeFolderFile(QStringLiteral("some\\folder/x.ini"), QStringLiteral("A\\B"));
    EXPECT_EQ(created, noCreate); // only the last component of the name counts
    EXPECT_TRUE(DirectoryExistsW(exe.file(QStringLiteral("A/B"))));
    // With no folder given, the file sits straight in the program folder.
    EXPECT_EQ(files.ExeFolderFile(QStringLiteral("y")), exe.path() + QStringLiteral("/y"));
}

TEST_F(FilesTest, ExeOrAppDataFallsBackAndCreatesFolder)
{
    // With no copy of the file in the program folder, the application-data path is returned and
    // its folder is made, but the file itself is not.
    const QString path = files.ExeOrAppDataFile(QStringLiteral("Data.container"), QStringLiteral("Data"));
    EXPECT_EQ(path, appData + QStringLiteral("/Quarvel/Data/Data.container"));
    EXPECT_TRUE(DirectoryExistsW(appData + QStringLiteral("/Quarvel/Data")));
    EXPECT_FALSE(FileExistsW(path));

    // Once the file exists under the program folder, that copy is chosen instead.
    exe.write(QStringLiteral("Data/Data.container"), "c");
    EXPECT_EQ(files.ExeOrAppDataFile(QStringLiteral("Data.container"), QStringLiteral("Data")),
              exe.path() + QStringLiteral("/Data/Data.container"));
}

TEST_F(FilesTest, DocumentsWithAndWithoutAppName)
{
    const QString docs = SpecialFolders().SpecialFolderPath(CSIDL_PERSONAL);
    ASSERT_FALSE(docs.isEmpty());
    // The third argument decides whether the application name is inserted between the documents
    // folder and the subfolder.
    EXPECT_EQ(files.DocumentsFile(QStringLiteral("l.dat"), {}, false), docs + QStringLiteral("/l.dat"));
    EXPECT_EQ(files.DocumentsFile(QStringLiteral("l.dat"), QStringLiteral("S"), true),
              docs + QStringLiteral("/Quarvel/S/l.dat"));
    EXPECT_TRUE(DirectoryExistsW(docs + QStringLiteral("/Quarvel/S")));
    EXPECT_EQ(files.ExeOrDocumentsFile(QStringLiteral("Quarvel_MyLedsV2.dat")),
              docs + QStringLiteral("/Quarvel_MyLedsV2.dat"));
    exe.write(QStringLiteral("Quarvel_MyLedsV2.dat"), "");
    EXPECT_EQ(files.ExeOrDocumentsFile(QStringLiteral("Quarvel_MyLedsV2.dat")),
              exe.path() + QStringLiteral("/Quarvel_MyLedsV2.dat"));
}

TEST_F(FilesTest, EmptyAppNameAddsNoFolder)
{
    files.AppName.clear();
    // With an empty AppName, no application subfolder is inserted.
    EXPECT_EQ(files.AppDataFile(QStringLiteral("n")), appData + QStringLiteral("/n"));
}

TEST(MyApp, ProductNameBecomesAppName)
{
    const QByteArray block = TVersionInfo::BuildBlock(
        0x0419, 1251,
        {{QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
         {QStringLiteral("ProductName"), QStringLiteral("Quarvel")},
         {QStringLiteral("ProductVersion"), QStringLiteral("1.2")}});
    // The ProductName from the block becomes the application name of the files and settings
    // objects as well as of the application.
    TMyApp app({QStringLiteral("prog")}, block);
    EXPECT_EQ(app.AppName, QStringLiteral("Quarvel"));
    EXPECT_EQ(app.Files->AppName, QStringLiteral("Quarvel"));
    EXPECT_EQ(app.Settings->AppName(), QByteArray("Quarvel"));
    EXPECT_EQ(app.FileVersion, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(app.ProductVersion, QStringLiteral("1.2"));
}

TEST(MyApp, EmptyProductNameKeepsProgramBaseName)
{
    const QByteArray block =
        TVersionInfo::BuildBlock(0x0409, 1252, {{QStringLiteral("FileVersion"), QStringLiteral("9")}});
    TMyApp app({QStringLiteral("prog")}, block);
    // Without a ProductName, the name falls back to the base name of the running executable, not
    // to the first argument given.
    EXPECT_EQ(app.AppName, QStringLiteral("test_AppUtils"));
    EXPECT_EQ(app.FileVersion, QStringLiteral("9"));
    EXPECT_TRUE(app.ProductName.isEmpty());
}

TEST(MyApp, ProgramCarriesCompiledInVersion)
{
    // Built without a block, the object uses the program's own compiled-in version data.
    TMyApp app;
    EXPECT_EQ(app.AppName, QStringLiteral("Quarvel"));
    EXPECT_FALSE(app.FileVersion.isEmpty());
    EXPECT_FALSE(app.ProductVersion.isEmpty());
}
