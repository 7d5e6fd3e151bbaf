/*
 * Tests ParseIniInteger, the in-memory TIniText and the on-disk TIniFile that uses the same
 * format. Lookups in TIniText fold the case of section and key names. ToBytes returns untouched
 * text byte for byte, edits change only the lines they concern, and names or values that would not
 * read back the same raise EIniFileError. TIniFile reads a missing file as empty and creates it
 * only on a write. It keeps symbolic links and permissions when it replaces the file, and its
 * errors name the failing path while the old content survives.
 */
#include "platform/FileLock.h"
#include "platform/IniFile.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Platform::EIniFileError;
using Platform::ParseIniInteger;
using Platform::TIniFile;
using Platform::TIniText;

namespace {

// Returns "<missing>" when the file cannot be opened, so a comparison fails instead of matching
// empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(IniInteger, DecimalHexAndNonNumbers)
{
    // Hex text is read as a 32-bit pattern, so 0xFFFFFFFF is −1 and 0x80000000 the least qint32,
    // while decimal text must fit qint32 itself; 2147483648 and anything past 32 bits give no
    // value, as do trailing characters, though surrounding blanks are allowed.
    const struct
    {
        const char *text;
        std::optional<qint32> value;
    } cases[] = {
        {"12", 12},
        {" -5 ", -5},
        {"+7", 7},
        {"0x1F", 31},
        {"0XfF", 255},
        {"-0x10", -16},
        {"0xFFFFFFFF", -1},
        {"0x80000000", qint32(0x80000000u)},
        {"2147483647", 2147483647},
        {"-2147483648", qint32(-2147483647 - 1)},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"$10", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

TEST(IniText, LooksUpWithoutRegardToCaseAndKeepsValuesAsWritten)
{
    // "Раздел" and "Ключ" in Windows-1251, once in each case.
    const QByteArray text = "orphan=1\r\n"
                            "; comment=2\n"
                            "[ Misc ]\r"
                            "  FirstRun =  0  \r\n"
                            "Quoted=\"a b\" ; not a comment\n"
                            "bare key\n"
                            "[\xD0\xE0\xE7\xE4\xE5\xEB]\n"
                            "\xCA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\n"
                            "[misc]\n"
                            "FirstRun=1\n"
                            "Other=2";
    // The text mixes CRLF, LF and bare CR line ends and has a key above any section.
    const TIniText ini(text);
    // Section names, key names and values are trimmed, and of the two sections named misc the
    // first answers.
    EXPECT_EQ(ini.Value("MISC", "firstrun"), QByteArray("0")); // the first section of a name counts
    // Only lines that start with ';' are comments, and quotes stay part of the value.
    EXPECT_EQ(ini.Value("Misc", "Quoted"), QByteArray("\"a b\" ; not a comment"));
    // A line without '=' is a key with an empty value.
    EXPECT_EQ(ini.Value("Misc", "bare key"), QByteArray(""));
    EXPECT_FALSE(ini.Value("Misc", "Other")); // only in the second "misc"
    // A key above the first section is out of reach, even with an empty section name.
    EXPECT_FALSE(ini.Value("", "orphan"));
    EXPECT_FALSE(ini.Value("Misc", "; comment"));
    // Case is folded in these Windows-1251 letters too, so the other spelling finds both section
    // and key.
    EXPECT_EQ(ini.Value("\xF0\xE0\xE7\xE4\xE5\xEB", "\xEA\xCB\xDE\xD7"), QByteArray("\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5"));
    // A repeated section is listed once, in its first spelling.
    EXPECT_EQ(ini.SectionNames(), (QList<QByteArray>{"Misc", "\xD0\xE0\xE7\xE4\xE5\xEB"}));
    EXPECT_EQ(ini.KeyNames("misc"), (QList<QByteArray>{"FirstRun", "Quoted", "bare key"}));
    EXPECT_EQ(ini.ToBytes(), text);
}

TEST(IniText, RewriteChangesOnlyWhatItMust)
{
    const QByteArray text = "; settings\n"
                            "[Misc]\n"
                            "FIRSTRUN = 1\n"
                            "; keep me\n"
                            "\n"
                            "[Visual]\r\n"
                            "Lines=1";
    TIniText ini(text);
    // Writing the value already stored reports no change and leaves every byte as it was.
    EXPECT_FALSE(ini.SetValue("misc", "FirstRun", "1"));
    EXPECT_EQ(ini.ToBytes(), text);

    // The rewritten line keeps the key as the file spells it but drops the blanks around '='.
    EXPECT_TRUE(ini.SetValue("misc", "FirstRun", "0"));      // keeps the file's spelling
    // The new key follows the section's last key, ahead of the comment and blank line that close
    // the section.
    EXPECT_TRUE(ini.SetValue("Misc", "UpdateAutoCheck", "1")); // after the last key
    // A line end is first added to the unterminated last line, and the added lines end in \n
    // although the [Visual] line ends in \r\n.
    EXPECT_TRUE(ini.SetValue("Visual", "Params", "0"));        // after a last line without line end
    EXPECT_TRUE(ini.SetValue("New", "a", "x=y"));              // a new section at the end
    EXPECT_EQ(ini.ToBytes(), "; settings\n"
                             "[Misc]\n"
                             "FIRSTRUN=0\n"
                             "UpdateAutoCheck=1\n"
                             "; keep me\n"
                             "\n"
                             "[Visual]\r\n"
                             "Lines=1\n"
                             "Params=0\n"
                             "[New]\n"
                             "a=x=y\n");
    // Reading back splits at the first '=', so the value keeps its own '='.
    EXPECT_EQ(TIniText(ini.ToBytes()).Value("new", "A"), QByteArray("x=y"));

    EXPECT_TRUE(ini.DeleteKey("MISC", "updateautocheck"));
    EXPECT_FALSE(ini.DeleteKey("Misc", "missing"));
    // Erasing a section removes its header and every line under it.
    EXPECT_TRUE(ini.EraseSection("visual"));
    EXPECT_EQ(ini.ToBytes(), "; settings\n[Misc]\nFIRSTRUN=0\n; keep me\n\n[New]\na=x=y\n");
}

TEST(IniText, NewTextUsesCrLfAndOldTextItsOwnLineEnd)
{
    // Text built from nothing uses \r\n; text that uses bare CR keeps CR for added lines.
    TIniText fresh;
    fresh.SetValue("S", "k", "v");
    EXPECT_EQ(fresh.ToBytes(), "[S]\r\nk=v\r\n");

    TIniText mac(QByteArray("[S]\rk=v\r"));
    mac.SetValue("S", "n", "w");
    EXPECT_EQ(mac.ToBytes(), "[S]\rk=v\rn=w\r");
}

TEST(IniText, RefusesWhatWouldNotReadBack)
{
    // Every refused call throws before changing anything, so the text stays empty.
    TIniText ini;
    EXPECT_THROW(ini.SetValue("S", "k", "two\nlines"), EIniFileError);
    EXPECT_THROW(ini.SetValue("S", "a=b", "v"), EIniFileError);
    EXPECT_THROW(ini.SetValue("S", "[k", "v"), EIniFileError);
    EXPECT_THROW(ini.SetValue("S", ";k", "v"), EIniFileError);
    EXPECT_THROW(ini.SetValue("S", " ", "v"), EIniFileError);
    EXPECT_THROW(ini.SetValue("A\r\n[B]", "k", "v"), EIniFileError);
    EXPECT_THROW(ini.SetValue("", "k", "v"), EIniFileError);
    EXPECT_EQ(ini.ToBytes(), QByteArray());
}

TEST(IniFile, ReadsMissingFileAsEmptyAndCreatesItOnWrite)
{
    TempDir dir;
    TIniFile ini(dir.file(QStringLiteral("a.ini")));
    EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), QByteArray("d"));
    EXPECT_TRUE(ini.ReadBool("S", "k", true));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ini.FileName()));

    // A delete that finds nothing does not create the file.
    ini.DeleteKey("S", "k"); // nothing to change: no file made
    EXPECT_FALSE(QFileInfo::exists(ini.FileName()));

    ini.WriteInteger("S", "k", -3);
    ini.WriteBool("S", "b", true);
    ini.WriteString("S", "t", "not a number");
    // The new file uses \r\n, and true is stored as 1.
    EXPECT_EQ(readAll(ini.FileName()), "[S]\r\nk=-3\r\nb=1\r\nt=not a number\r\n");
    EXPECT_EQ(ini.ReadInteger("s", "K", 0), -3);
    // A stored value that is not a number gives the default.
    EXPECT_EQ(ini.ReadInteger("S", "t", 9), 9);
    EXPECT_TRUE(ini.ValueExists("S", "b"));
    EXPECT_EQ(ini.ReadSection("S"), (QList<QByteArray>{"k", "b", "t"}));
    // The lock file lives with the session's locks; nothing but the file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList{"a.ini"});
    // The lock path lies under XDG_RUNTIME_DIR, not beside the file.
    EXPECT_TRUE(QFileInfo(Platform::FileLockPath(ini.FileName()))
                    .absolutePath()
                    .startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

TEST(IniFile, ReplacingKeepsPermissionsAndSymbolicLinks)
{
    TempDir dir;
    const QString real = dir.write(QStringLiteral("real.ini"), "[S]\nk=1\n");
    ::chmod(QFile::encodeName(real).constData(), 0640);
    const QString link = dir.file(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(real, link));

    // Writing through the link changes the target, the link stays a link, both names share one
    // lock path, and the target keeps its \n line ends and its 0640 mode.
    TIniFile(link).WriteInteger("S", "k", 2);
    EXPECT_EQ(Platform::FileLockPath(link), Platform::FileLockPath(real)); // one file, one lock
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), "[S]\nk=2\n");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(IniFile, FailuresRaiseAndLoseNothing)
{
    TempDir dir;
    // A folder named like an ini file cannot be read, so even a read throws.
    QDir().mkpath(dir.file(QStringLiteral("folder.ini")));
    EXPECT_THROW(TIniFile(dir.file(QStringLiteral("folder.ini"))).ReadString("S", "k"), EIniFileError);
    // The message names what could not be written: here the folder.
    try {
        TIniFile(dir.file(QStringLiteral("no/such/dir.ini"))).WriteInteger("S", "k", 1);
        ADD_FAILURE() << "no error";
    } catch (const EIniFileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("The folder \"%1\" cannot be written to.")
                                             .arg(dir.file(QStringLiteral("no/such")))))
            << e.Message().toStdString();
    }

    // A file that cannot be read is not replaced by one without its content.
    const QString locked = dir.write(QStringLiteral("locked.ini"), "[S]\nk=1\n");
    ::chmod(QFile::encodeName(locked).constData(), 0);
    // When the file is still readable, as for root, no error arises, so the check is skipped.
    if (::access(QFile::encodeName(locked).constData(), R_OK) != 0) { // not when running as root
        try {
            TIniFile(locked).WriteInteger("S", "n", 2);
            ADD_FAILURE() << "no error";
        } catch (const EIniFileError &e) {
            EXPECT_TRUE(e.Message().contains(locked));
        }
    }
    ::chmod(QFile::encodeName(locked).constData(), 0644);
    // With read permission restored, the file still holds its old content.
    EXPECT_EQ(readAll(locked), "[S]\nk=1\n");
}
