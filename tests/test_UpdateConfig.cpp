/*
 * Exercises the updater's configuration path from text to decision: update kinds read from comma
 * lists, XML entries parsed into file records, each record's local path placed in a program,
 * application-data or documents folder or refused, and local files compared by size and checksum
 * to mark which need updating. Each test builds fresh folders through TProgramFolders.
 */
#include "net/UpdateConfig.h"
#include "platform/CodePages.h"
#include "support/TestHttpServer.h"
#include "support/UpdaterFixture.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(UpdateConfig, UpdateTypesSplitAtCommasAndStopAtTheFirstEmptyPiece)
{
    const TUpdateTypes full = UpdateTypeBit(utFull), data = UpdateTypeBit(utDataOnly),
                       installer = UpdateTypeBit(utInstaller);
    // Case and surrounding spaces are ignored ("FULL, Data-Only"); repeated commas are passed over
    // ("full,,,installer"), but a piece of only spaces ends the list ("full, ,data-only" gives
    // full alone), a leading comma gives nothing, and an unknown word such as "fullish" is
    // skipped.
    const QList<std::pair<QString, TUpdateTypes>> cases = {
        { "full", full },
        { "FULL, Data-Only", TUpdateTypes(full | data) },
        { "full,,,installer", TUpdateTypes(full | installer) },
        { "installer", installer },
        { "full, ,data-only", full },
        { ",full", 0 },
        { "full,", full },
        { "fullish, data-only", data },
        { "", 0 },
    };
    for (const auto &[text, types] : cases)
        EXPECT_EQ(ParseUpdateTypes(text), types) << text.toStdString();
}

TEST(UpdateConfig, LocalPathFollowsTheFolderRulesAndStaysInsideThem)
{
    TProgramFolders program;
    // With this file present, "appdata" with folder Data resolves to the program's own Data folder
    // for beside.bin, while new.bin, absent there, goes under the application-data folder.
    program.Root.write(QStringLiteral("prog/Data/beside.bin"), "here");
    // A link out of the program folder is no way out either.
    QDir().mkpath(program.Folders.DocumentsFolder);
    // "out" links from the program folder to the documents folder outside it, and "dangling" to a
    // path that does not exist; both must be refused as folders.
    QFile::link(program.Folders.DocumentsFolder, program.Exe(QStringLiteral("out")));
    QFile::link(program.Root.file(QStringLiteral("nowhere")), program.Exe(QStringLiteral("dangling")));
    struct TCase
    {
        QString Base, Local, LocalPath;
        QString Expected; // relative to the root; empty: refused
        bool IsProgram = false;
    };
    // Expected paths are relative to program.Root. A base of "self", or an empty base with an
    // empty or the program's own local name, yields the program file with IsProgram set;
    // backslashes act as separators and "./" is accepted, while parent steps, absolute or drive
    // paths, "." or ".." names, NUL and tab are refused.
    const QList<TCase> cases = {
        { "self", "whatever.exe", "sub", "/prog/quarvel", true },
        { "", "", "", "/prog/quarvel", true },
        { "", "a.bin", "", "/prog/a.bin" },
        { "other", "dir\\a.bin", "Data\\Sub", "/prog/Data/Sub/a.bin" },
        { "", "quarvel", "", "/prog/quarvel", true },
        { "appdata", "beside.bin", "Data", "/prog/Data/beside.bin" },
        { "appdata", "new.bin", "Data", "/appdata/Quarvel/Data/new.bin" },
        { "docs", "new.bin", "./Data/", "/docs/Data/new.bin" },
        { "", "a.bin", "../x", "" },
        { "appdata", "a.bin", "..\\x", "" },
        { "", "a.bin", "/etc", "" },
        { "docs", "a.bin", "\\etc", "" },
        { "", "a.bin", "C:\\Windows", "" },
        { "", "..", "", "" },
        { "", "a/.", "", "" },
        { "", QStringLiteral("a") + QChar(0) + QStringLiteral(".bin"), "", "" },
        { "", "a.bin", "sub\tdir", "" },
        { "", "a.bin", "out", "" },
        { "", "a.bin", "dangling/sub", "" },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE((c.Base + '|' + c.Local + '|' + c.LocalPath).toStdString());
        TFileInfo info;
        // ResolveLocalPath fills info in place: a refusal shows as non-empty Refused, and Local
        // and IsProgram are checked only when nothing was refused.
        ResolveLocalPath(info, c.Base, c.Local, c.LocalPath, program.Folders);
        if (c.Expected.isEmpty()) {
            EXPECT_FALSE(info.Refused.isEmpty());
            continue;
        }
        EXPECT_TRUE(info.Refused.isEmpty()) << info.Refused.toStdString();
        EXPECT_EQ(info.Local, program.Root.path() + c.Expected);
        EXPECT_EQ(info.IsProgram, c.IsProgram);
    }
    // Resolving made no folder.
    EXPECT_EQ(program.FolderList(), (QStringList { "/docs", "/prog", "/prog/Data", "/prog/out" }));
}

TEST(UpdateConfig, ParsesEntriesInOrderAndRefusesMalformedOnes)
{
    TProgramFolders program;
    const QByteArray config = "<?xml version=\"1.0\"?><!-- published --><Update>"
                              "<file Remote=\"/a\" LOCAL=\"a.bin\" legend=\"Файл\" update-type=\"full\" size=\" 12 \" "
                              "crc=\"0badF00d\"/><other/><FILE remote=\"/s.exe\" update-type=\"installer\"/></Update>";
    // The XML passes through Platform::ToWin1251 before parsing and the Cyrillic legend must come
    // back intact; element and attribute names match in any case, the size may carry spaces, and
    // the unknown element and comment are skipped.
    const TFileInfos infos = ParseUpdateConfig(Platform::ToWin1251(QString::fromUtf8(config)), program.Folders);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].Remote, "/a");
    EXPECT_EQ(infos[0].Legend, "Файл");
    EXPECT_EQ(infos[0].Size, 12);
    EXPECT_EQ(infos[0].Crc, 0x0BADF00Du);
    EXPECT_EQ(infos[0].Local, program.Exe("a.bin"));
    EXPECT_TRUE(infos[1].InstallerOnly());

    // Each must throw EUpdateConfigError: a negative size, a full entry without size, a checksum
    // with a 0x prefix, a remote starting with "//", a root with no entries, and text that is not
    // XML.
    for (const QByteArray &bad : { QByteArray("<u><File remote=\"/a\" update-type=\"full\" size=\"-1\" crc=\"00000000\"/></u>"),
             QByteArray("<u><File remote=\"/a\" update-type=\"full\" crc=\"00000000\"/></u>"),
             QByteArray("<u><File remote=\"/a\" update-type=\"full\" size=\"1\" crc=\"0x000000\"/></u>"),
             QByteArray("<u><File remote=\"//host/a\" update-type=\"installer\"/></u>"), QByteArray("<u></u>"),
             QByteArray("garbage") })
        EXPECT_THROW(ParseUpdateConfig(bad, program.Folders), EUpdateConfigError) << bad.toStdString();
}

TEST(UpdateConfig, ChangedFilesAreFoundBySizeThenChecksum)
{
    // Crc32 must give the standard CRC-32 check value for "123456789", and zero for empty input.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    TProgramFolders program;
    const QByteArray bytes = PatternBody(100000);
    const QString same = program.Root.write(QStringLiteral("prog/same"), bytes);
    EXPECT_EQ(FileCrc32(same), Crc32(bytes));
    EXPECT_EQ(FileCrc32(program.Exe("missing")), std::nullopt);
    // "edited" keeps the size but changes the last byte, so only its checksum differs; "short"
    // lacks the last byte, so its size already differs.
    program.Root.write(QStringLiteral("prog/edited"), QByteArray(bytes).replace(99999, 1, "#"));
    program.Root.write(QStringLiteral("prog/short"), bytes.left(99999));
    TFileInfos infos;
    for (const char *name : { "same", "edited", "short", "missing" }) {
        TFileInfo info;
        info.Local = program.Exe(name);
        info.UpdateTypes = UpdateTypeBit(utFull);
        info.Size = bytes.size();
        info.Crc = Crc32(bytes);
        infos.push_back(info);
    }
    // The missing file is marked as needing update, as are both changed files, while the identical
    // one is not.
    MarkChangedFiles(infos);
    EXPECT_FALSE(infos[0].NeedsUpdate);
    EXPECT_TRUE(infos[1].NeedsUpdate);
    EXPECT_TRUE(infos[2].NeedsUpdate);
    EXPECT_TRUE(infos[3].NeedsUpdate);
}
