/*
 * Tests TFileTypes, which builds a table of named file types from filetypes.ini in the program
 * folder. The five predefined types are present even without a file. Bracketed headers name types,
 * entry lines add patterns or extensions, and add commands copy another type's items. The fixture
 * reports a debugger so that load traces reach stderr, and captures them while the table is built.
 * It also deletes any shared copy afterwards, since a later test would otherwise pick it up.
 */
#include "app/FileStreamW.h"
#include "library/FileTypes.h"
#include "library/SharedFiles.h"

#include "platform/Debugger.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class FileTypesTest : public testing::Test
{
protected:
    // DebugMessage prints only under a debugger unless forced, so the fixture reports one present
    // to see the traces.
    void SetUp() override { Platform::SetDebuggerPresentForTesting(true); }
    void TearDown() override
    {
        Platform::SetDebuggerPresentForTesting(std::nullopt);
        QFile::remove(SharedFilesFolder() + QStringLiteral("/ririvfiletypes.ini"));
    }

    // Builds the table from that file content; trace is what it traced.
    std::unique_ptr<TFileTypes> build(const QByteArray &content)
    {
        exe.write(QStringLiteral("filetypes.ini"), content);
        testing::internal::CaptureStderr();
        auto types = std::make_unique<TFileTypes>(exe.path());
        // Capture spans only the constructor, so trace holds just the load's messages.
        trace = QString::fromStdString(testing::internal::GetCapturedStderr());
        return types;
    }

    static QStringList names(const TFileTypes &types)
    {
        QStringList result;
        for (int i = 0; i < types.Count(); ++i)
            result.append(QString::fromLatin1(types.Get(i)->Name));
        return result;
    }
    static QString items(const TFileType *type)
    {
        QStringList result;
        for (const TFileTypeItem &item : type->Items)
            result.append(QString::fromLatin1(item.Pattern) + (item.IsExtension ? u'E' : u'M'));
        return result.join(u' ');
    }

    TempDir exe;
    QString trace;
};

} // namespace

TEST_F(FileTypesTest, WithoutAFileOnlyTheFiveEmptyPredefinedTypes)
{
    TFileTypes types(exe.path());
    EXPECT_EQ(names(types), (QStringList{"images", "video", "audio", "plain-text", "documents"}));
    for (int i = 0; i < types.Count(); ++i) {
        EXPECT_TRUE(types.Get(i)->Caption.isEmpty());
        EXPECT_TRUE(types.Get(i)->Items.isEmpty());
        // Each predefined type starts with an empty caption and no items, with Owner pointing back
        // to its table.
        EXPECT_EQ(types.Get(i)->Owner, &types);
    }
    // Images and Documents point at the first and fifth predefined types.
    EXPECT_EQ(types.Images, types.Get(0));
    EXPECT_EQ(types.Documents, types.Get(4));
}

TEST_F(FileTypesTest, HeadersGiveNameAndCaption)
{
    const auto types = build("ignored before any header\n"
                             "[images] Pictures \r\n"
                             "[video]\r"
                             "[ audio ]\n"
                             "[\xCC\xF3\xE7\xFB\xEA\xE0]\t\x01\xD0\xE0\xE7\xED\xEE\xE5\n"
                             "[no-close\n"
                             "*.lost\n"
                             "[tail] last line");
    // Names keep inner spaces, so " audio " is a new type. Types met in the file come first, in
    // file order, followed by the predefined types the file never named. The header without "]"
    // creates no type.
    EXPECT_EQ(names(*types),
              (QStringList{"images", "video", " audio ", QString::fromLatin1("\xCC\xF3\xE7\xFB\xEA\xE0"), "tail", "audio",
                           "plain-text", "documents"}));
    // Text after the bracket, trimmed, becomes the caption; without any, the caption is the name.
    // A lone CR also ends a line.
    EXPECT_EQ(types->Images->Caption, QByteArray("Pictures"));
    EXPECT_EQ(types->Video->Caption, QByteArray("video"));
    EXPECT_EQ(types->Audio, types->Get(5)); // " audio " is another name
    EXPECT_EQ(types->FindType("\xEC\xD3\xC7\xDB\xCA\xC0"), types->Get(3)); // case ignored in Cyrillic too
    // The tab and control byte between bracket and caption are trimmed off.
    EXPECT_EQ(types->Get(3)->Caption, QByteArray("\xD0\xE0\xE7\xED\xEE\xE5"));
    EXPECT_EQ(types->FindType("TAIL")->Caption, QByteArray("last line")); // a header on the last line counts
    EXPECT_EQ(types->FindType("no-close"), nullptr);
    EXPECT_EQ(trace, QStringLiteral(" - TFileTypes.Load: нераспознанный заголовок \"[no-close\" - \n"));
}

TEST_F(FileTypesTest, EntryLinesAndCommands)
{
    const auto types = build("[images]\n"
                             "<mask>*.jp?g\n"
                             "*.txt\n"
                             ".txt\n"
                             "  # a comment\n"
                             "\n"
                             "<ext>*.x\n"
                             "<>.a\n"
                             "<:arg>.b\n"
                             "[copy]\n"
                             "<add:IMAGES>ignored\n"
                             "<add:later>\n"
                             "<ADD:images>\n"
                             "<add: images>\n"
                             "<broken\n"
                             "png\n"
                             "[later]\n"
                             ".l\n");
    EXPECT_EQ(items(types->Images), QStringLiteral("*.jp?gM *.txtM .txtE *.xE .aE .bE"));
    // "<add:IMAGES>" copies images' items, matching the name in any case and ignoring text after
    // ">". Three commands add nothing: "later" is not yet defined when read, "ADD" is not a known
    // command, and the space in "<add: images>" is kept in the name. Then "png" becomes an
    // extension.
    EXPECT_EQ(items(types->FindType("copy")), QStringLiteral("*.jp?gM *.txtM .txtE *.xE .aE .bE pngE"));
    EXPECT_EQ(trace, QStringLiteral(" - TFileType.Add: не найден тип later - \n"
                                    " - TFileType.Add: нераспознанная команда ADD - \n"
                                    " - TFileType.Add: не найден тип  images - \n"
                                    " - TFileType.Add: нераспознанная строка \"<broken\" - \n"));
}

TEST_F(FileTypesTest, AddCopiesTheItemsOfTheFirstTypeOfThatName)
{
    const auto types = build("[a]\n.1\n[b]\n<add:a>\n.2\n[a]\n.3\n[c]\n<add:b>\n<add:a>\n");
    // The second [a] header makes another type of the same name, so .3 goes there. Each "<add:a>"
    // copies the first a, which holds only .1, and b's copy is taken when its add is read.
    EXPECT_EQ(items(types->FindType("b")), QStringLiteral(".1E .2E"));
    EXPECT_EQ(items(types->FindType("c")), QStringLiteral(".1E .2E .1E"));
}

TEST_F(FileTypesTest, SharedCopyIsBroughtIntoTheProgramFolder)
{
    const QString shared = SharedFilesFolder() + QStringLiteral("/ririvfiletypes.ini");
    QFile f(shared);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[images]\n.png\n");
    f.close();
    {
        // With no file in the program folder, the shared copy is copied there and the table is
        // loaded from it.
        TFileTypes types(exe.path());
        EXPECT_EQ(items(types.Images), QStringLiteral(".pngE"));
        EXPECT_TRUE(QFile::exists(exe.file(QStringLiteral("filetypes.ini"))));
    }

    // When that copy cannot be made (a folder is in the way) the table holds
    // only the predefined types.
    QFile::remove(exe.file(QStringLiteral("filetypes.ini")));
    // A folder at the file's path makes both the copy and the read fail.
    QDir().mkpath(exe.file(QStringLiteral("filetypes.ini")));
    TFileTypes types(exe.path());
    EXPECT_EQ(types.Count(), 5);
    EXPECT_TRUE(types.Images->Items.isEmpty());
}

TEST_F(FileTypesTest, UnreadableFileIsTraced)
{
    exe.write(QStringLiteral("filetypes.ini"), "[images]\n.png\n");
    // Another holder that denies sharing keeps the table from reading it.
    TFileStreamW holder(exe.file(QStringLiteral("filetypes.ini")), fmOpenReadWrite | fmShareExclusive);
    testing::internal::CaptureStderr();
    TFileTypes types(exe.path());
    trace = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Opening fails, the EFOpenError text is traced, and only the five predefined types remain.
    EXPECT_EQ(types.Count(), 5);
    EXPECT_TRUE(trace.startsWith(QStringLiteral(" - TFileTypes.Load: Cannot open file \""))) << trace.toStdString();
}
