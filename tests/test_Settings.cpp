/*
 * Tests TSettings, which reads each key first from the program-folder file, then from the user's
 * file under XDG_CONFIG_HOME, then from a registry ini under XDG_CONFIG_DIRS, and writes only to
 * the two files. The fixture points the settings at a temporary program folder. It collects every
 * user message through SetUserMessageHandler, so each test can count the errors that were
 * reported. TearDown puts the old handler back and removes every folder and file the settings
 * could have made, so each test starts with no saved state. Later tests cover 32-bit values,
 * moving the file from its old place, reporting failures and two processes writing at once.
 */
#include "app/Settings.h"
#include "app/UserMessages.h"
#include "app/WideSysUtils.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"

#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using Platform::TIniFile;

namespace {

class SettingsTest : public testing::Test
{
protected:
    // The app name sets the folder and file names that the helpers below rebuild by hand. The
    // program file is given without an extension, yet the tests expect the settings to use the ini
    // beside it.
    void SetUp() override
    {
        settings.SetAppName(QStringLiteral("Quarvel"));
        settings.SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
        // The old handler is kept so TearDown can restore it. Until then, every message is added
        // to messages, which the tests check for count and text.
        previousHandler = SetUserMessageHandler([this](const QString &text) { messages.append(text); });
    }
    void TearDown() override
    {
        SetUserMessageHandler(previousHandler);
        // Both the new and the old folders are removed, so a file moved in one test is not found
        // by the next one.
        QDir(appDataFolder()).removeRecursively();
        QDir(oldAppDataFolder()).removeRecursively();
        QFile::remove(registryFile());
    }

    // The user's file lives with the configuration; it used to live with the data.
    static QString appDataFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quarvel"); }
    // Only the move tests write here. They expect a file found here to be moved into
    // appDataFolder().
    static QString oldAppDataFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quarvel"); }
    static QString appDataFile() { return appDataFolder() + QStringLiteral("/quarvel.ini"); }
    // Registry keys appear in this one ini as sections named after the key path, for example
    // Software\<app>\Misc.
    static QString registryFile()
    {
        return qEnvironmentVariable("XDG_CONFIG_DIRS") + QStringLiteral("/Quarvel/registry.ini");
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // section(u'/', 0, -2) drops the last path part, so for .../Data/Data.container the folder
        // .../Data is created first.
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile f(path);
        // An ASSERT in a void helper returns only from the helper. The calling test keeps running,
        // but the failure is still recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString programFile() const { return exe.file(QStringLiteral("quarvel.ini")); }

    TempDir exe;
    TSettings settings;
    QStringList messages;
    TUserMessageHandler previousHandler;
};

} // namespace

// On a fresh user, each read returns its default. Reading creates the user's folder but no file in
// either place, and reports nothing.
TEST_F(SettingsTest, FreshUserGetsTheDefaultsAndNoFile)
{
    EXPECT_TRUE(settings.ReadBool("Misc", "FirstRun", true));
    EXPECT_FALSE(settings.ReadBool("Misc", "RestoreWindowPos", false));
    EXPECT_TRUE(settings.ReadBool("Visual", "Lines", true));
    EXPECT_EQ(settings.ReadInteger("QuarvelFormform_", "left", 123), 123);
    EXPECT_TRUE(DirectoryExistsW(appDataFolder())); // every access makes the folder
    EXPECT_FALSE(FileExistsW(appDataFile()));
    EXPECT_FALSE(FileExistsW(programFile()));
    EXPECT_TRUE(messages.isEmpty());
}

// Each write adds a higher level: the registry gives 1, the user's file 2 and the program file 3.
// The lowercase read shows that sections and keys match in any case.
TEST_F(SettingsTest, ProgramFolderOverApplicationDataOverRegistry)
{
    writeFile(registryFile(), "[Software\\Quarvel\\Misc]\nValue=1\n");
    EXPECT_EQ(settings.ReadInteger("Misc", "Value", 0), 1);
    writeFile(appDataFile(), "[Misc]\nValue=2\n");
    EXPECT_EQ(settings.ReadInteger("misc", "value", 0), 2);
    writeFile(programFile(), "[Misc]\nValue=3\n");
    EXPECT_EQ(settings.ReadInteger("Misc", "Value", 0), 3);

    // A program-folder file without the key leaves it to the others.
    writeFile(programFile(), "[Misc]\nOther=3\n");
    // Once the program file no longer has the key, the user's file value 2 is found next.
    EXPECT_EQ(settings.ReadInteger("Misc", "Value", 0), 2);
    // A value that is not a number reads as what was found before it.
    writeFile(appDataFile(), "[Misc]\nValue=yes\n");
    // Here the user's file holds "yes", which is skipped, so the registry's 1 comes back.
    EXPECT_EQ(settings.ReadInteger("Misc", "Value", 0), 1);
    // ...but in the program-folder file it still ends the search, with the default.
    writeFile(programFile(), "[Misc]\nValue=yes\n");
    // The default 7 is returned, not 2 or 1 from the lower levels.
    EXPECT_EQ(settings.ReadInteger("Misc", "Value", 7), 7);
    EXPECT_TRUE(messages.isEmpty());
}

// A write goes to the user's file, and to the program-folder file only when that file already
// exists. The registry file keeps just its one section.
TEST_F(SettingsTest, WritesGoToBothFilesNeverToTheRegistry)
{
    writeFile(registryFile(), "[Software\\Quarvel\\Misc]\nFromRegistry=1\n");
    settings.WriteBool("Misc", "UpdateAutoCheck", true);
    EXPECT_FALSE(FileExistsW(programFile())); // never created
    EXPECT_EQ(TIniFile(appDataFile()).ReadString("Misc", "UpdateAutoCheck"), QByteArray("1"));

    // Once the program file exists, even holding only a comment, the next write reaches both
    // files.
    writeFile(programFile(), "; kept\n");
    settings.WriteInteger("FormSummatorform_", "left", -20);
    EXPECT_EQ(TIniFile(programFile()).ReadString("FormSummatorform_", "left"), QByteArray("-20"));
    EXPECT_EQ(TIniFile(appDataFile()).ReadString("FormSummatorform_", "left"), QByteArray("-20"));

    // The registry value is still readable, yet neither file gained a copy of it from the writes.
    EXPECT_TRUE(settings.ReadBool("Misc", "FromRegistry", false));
    EXPECT_FALSE(TIniFile(appDataFile()).ValueExists("Misc", "FromRegistry"));
    EXPECT_FALSE(TIniFile(programFile()).ValueExists("Misc", "FromRegistry"));
    EXPECT_EQ(TIniFile(registryFile()).ReadSections(), QList<QByteArray>{"Software\\Quarvel\\Misc"});
}

// Strings are read only from the two files, so the registry's LED=1 is ignored and the default
// "none" is returned.
TEST_F(SettingsTest, TextsFromTheFilesOnlyAndSeveralKeysInOneWrite)
{
    writeFile(registryFile(), "[Software\\Quarvel\\LastPoint]\nLED=1\n");
    EXPECT_EQ(settings.ReadString("LastPoint", "LED", "none"), QByteArray("none"));
    // One call stores several keys of one section. An empty string is stored as a real value.
    settings.WriteStrings("LastPoint", { { "LED", "QN-P35" }, { "Bin", "" } });
    EXPECT_EQ(settings.ReadString("lastpoint", "led", {}), QByteArray("QN-P35"));
    // An empty value is a value, not the default.
    EXPECT_EQ(settings.ReadString("LastPoint", "Bin", "none"), QByteArray());

    // The program file now wins for LED. Bin is missing there, so it still reads as empty from the
    // user's file.
    writeFile(programFile(), "[LastPoint]\nLED=V-3030E\n");
    EXPECT_EQ(settings.ReadString("LastPoint", "LED", {}), QByteArray("V-3030E"));
    EXPECT_EQ(settings.ReadString("LastPoint", "Bin", "none"), QByteArray());
    settings.WriteStrings("LastPoint", { { "LED", "QN-P50" }, { "Current", "350" } });
    for (const QString &file : { programFile(), appDataFile() }) {
        EXPECT_EQ(TIniFile(file).ReadString("LastPoint", "LED"), QByteArray("QN-P50"));
        EXPECT_EQ(TIniFile(file).ReadString("LastPoint", "Current"), QByteArray("350"));
    }
    EXPECT_TRUE(messages.isEmpty());
}

// An empty section maps to the bare application key, and only the registry is read: 0x10 gives 16,
// the file's Top=1 under [] is ignored, and writing 5 leaves the file at 1.
TEST_F(SettingsTest, EmptySectionConsultsOnlyTheRegistryKeyItself)
{
    writeFile(registryFile(), "[Software\\Quarvel]\nTop=0x10\n");
    writeFile(appDataFile(), "[]\nTop=1\n");
    EXPECT_EQ(settings.RegistryKey(""), QByteArray("\\Software\\Quarvel"));
    EXPECT_EQ(settings.ReadInteger("", "Top", 0), 16);
    settings.WriteInteger("", "Top", 5);
    EXPECT_EQ(TIniFile(appDataFile()).ReadString("", "Top"), QByteArray("1"));
}

// Values are read as 32 bits: 0xFFFFFFFF gives -1 and 0x80000000 gives INT32_MIN. 4294967296 does
// not fit in 32 bits, so the default 5 comes back. ReadBool takes -1 as true.
TEST_F(SettingsTest, ValuesAreThirtyTwoBitsSignExtended)
{
    writeFile(appDataFile(), "[S]\nall=0xFFFFFFFF\nbig=4294967296\n");
    writeFile(registryFile(), "[Software\\Quarvel\\S]\nneg=0x80000000\n");
    EXPECT_EQ(settings.ReadInteger("S", "all", 0), -1);
    EXPECT_EQ(settings.ReadInteger("S", "big", 5), 5);
    EXPECT_EQ(settings.ReadInteger("S", "neg", 0), qint64(INT32_MIN));
    EXPECT_TRUE(settings.ReadBool("S", "all", false));
}

// A registry value that is not a number is reported once, with its full key path and the reason,
// and then treated as missing. The second read adds no message.
TEST_F(SettingsTest, RegistryValueOfAnotherTypeIsReportedOnceAndSkipped)
{
    writeFile(registryFile(), "[Software\\Quarvel\\Misc]\nLines=text\n");
    EXPECT_TRUE(settings.ReadBool("Misc", "Lines", true));
    EXPECT_TRUE(settings.ReadBool("Misc", "Lines", true));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("При открытии \\Software\\Quarvel\\Misc\\Lines произошла ошибка")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Invalid data type for 'Lines'")));
}

// When a folder named like the base name already stands where the file would be, the file is
// placed inside that folder, and both reads and writes use it.
TEST_F(SettingsTest, FolderOfTheBaseNameHoldsTheFile)
{
    QDir().mkpath(appDataFolder() + QStringLiteral("/quarvel"));
    EXPECT_EQ(settings.AppDataFileName(), appDataFolder() + QStringLiteral("/quarvel/quarvel"));
    settings.WriteInteger("S", "k", 4);
    EXPECT_EQ(TIniFile(appDataFolder() + QStringLiteral("/quarvel/quarvel")).ReadInteger("S", "k", 0), 4);
    EXPECT_EQ(settings.ReadInteger("S", "k", 0), 4);
}

// The old file is moved byte for byte, comment and CRLF endings included. The old folder is then
// removed because it is empty.
TEST_F(SettingsTest, FileAtTheOldPlaceMovesOnceWithItsContents)
{
    const QByteArray old = "; kept as it was\r\n[Misc]\r\nFirstRun=0\r\n[QuarvelFormform_]\r\nleft=17\r\n";
    writeFile(oldAppDataFolder() + QStringLiteral("/quarvel.ini"), old);
    EXPECT_FALSE(settings.ReadBool("Misc", "FirstRun", true));
    EXPECT_EQ(settings.ReadInteger("QuarvelFormform_", "left", 0), 17);
    EXPECT_FALSE(FileExistsW(oldAppDataFolder() + QStringLiteral("/quarvel.ini")));
    EXPECT_FALSE(DirectoryExistsW(oldAppDataFolder())); // nothing else was kept there
    QFile moved(appDataFile());
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), old);

    // Once: a file that turns up at the old place later is not the user's.
    writeFile(oldAppDataFolder() + QStringLiteral("/quarvel.ini"), "[Misc]\nFirstRun=1\n");
    // A second TSettings set up the same way acts as a later start. It leaves the newly written
    // old file in place and still reads the moved FirstRun=0.
    TSettings again;
    again.SetAppName(QStringLiteral("Quarvel"));
    again.SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    EXPECT_FALSE(again.ReadBool("Misc", "FirstRun", true));
    EXPECT_TRUE(FileExistsW(oldAppDataFolder() + QStringLiteral("/quarvel.ini")));
}

// The old folder stays when other files are in it; only the ini is moved out.
TEST_F(SettingsTest, OldPlaceKeepsWhatIsBesideTheFile)
{
    writeFile(oldAppDataFolder() + QStringLiteral("/quarvel.ini"), "[S]\nk=5\n");
    writeFile(oldAppDataFolder() + QStringLiteral("/Data/Data.container"), "data");
    EXPECT_EQ(settings.ReadInteger("S", "k", 0), 5);
    EXPECT_TRUE(FileExistsW(oldAppDataFolder() + QStringLiteral("/Data/Data.container")));
    EXPECT_FALSE(FileExistsW(oldAppDataFolder() + QStringLiteral("/quarvel.ini")));
}

// The program file exists but is empty, so writes go there too. A folder at the user's file path
// makes that one write fail with one message, while the program file still gets k=1.
TEST_F(SettingsTest, FailureInOneFileIsShownAndTheOtherStillWritten)
{
    writeFile(programFile(), "");
    QDir().mkpath(appDataFile()); // a folder where the file should be
    settings.WriteInteger("S", "k", 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("При записи в ini-файл произошла ошибка \n")));
    EXPECT_EQ(TIniFile(programFile()).ReadInteger("S", "k", 0), 1);

    messages.clear();
    QFile::remove(programFile());
    // With the program file gone, reads reach the user's path, which cannot be opened. Both reads
    // return the default 9, and the error is shown only on the first.
    EXPECT_EQ(settings.ReadInteger("S", "k", 9), 9);
    EXPECT_EQ(settings.ReadInteger("S", "k", 9), 9);
    ASSERT_EQ(messages.size(), 1); // shown once
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("При открытии ") + appDataFile()));
}

// Two helper processes each write 500 keys, p0k0... and p1k0..., into the section Stress. The go
// file is created only after both have started.
TEST_F(SettingsTest, TwoProcessesWritingAtOnceLoseNoKey)
{
    const QString go = exe.file(QStringLiteral("go"));
    const int perProcess = 500;
    QProcess writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writers[i].start(QStringLiteral(QUARVEL_SETTINGS_WRITER),
                         {exe.file(QStringLiteral("quarvel")), QStringLiteral("p%1k").arg(i),
                          QString::number(perProcess), go});
        ASSERT_TRUE(writers[i].waitForStarted());
    }
    writeFile(go, "");
    for (QProcess &writer : writers) {
        // Each helper gets up to 120000 ms, that is two minutes, to finish.
        ASSERT_TRUE(writer.waitForFinished(120000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
    }

    // All 1000 keys must be present, each holding its own index. A write from one process that
    // replaced the other's file contents would lose keys.
    const Platform::TIniText text = TIniFile(appDataFile()).Read();
    EXPECT_EQ(text.SectionNames(), QList<QByteArray>{"Stress"});
    const QList<QByteArray> keys = text.KeyNames("Stress");
    EXPECT_EQ(keys.size(), 2 * perProcess);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < perProcess; ++i) {
            const QByteArray key = "p" + QByteArray::number(p) + "k" + QByteArray::number(i);
            ASSERT_EQ(text.Value("Stress", key), QByteArray::number(i)) << key.constData();
        }
    }
    // The lock is kept with the session's locks, not beside the file.
    EXPECT_EQ(QDir(appDataFolder()).entryList(QDir::Files), QStringList{"quarvel.ini"});
    // FileLockPath maps the ini path to a file under XDG_RUNTIME_DIR/quarvel-locks, and that file
    // must exist after the writes.
    const QString lock = Platform::FileLockPath(appDataFile());
    EXPECT_TRUE(lock.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/quarvel-locks/")));
    EXPECT_TRUE(FileExistsW(lock));
}
