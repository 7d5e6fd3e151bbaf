/*
 * Checks the path helpers against fixed examples: splitting a path into parts, changing
 * extensions, adding and removing trailing delimiters, comparing names without regard to case, and
 * expanding relative paths. It then checks the file-system helpers for existence tests and
 * recursive directory creation. Only the last test touches the disk, inside a TempDir folder.
 */
#include "app/Exceptions.h"
#include "app/PathUtils.h"
#include "app/WideSysUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

// One row of the splitting table: the input path and the expected results of the four Extract
// functions. All fields are UTF-16 literals, so non-ASCII rows would also fit.
struct PathCase
{
    const char16_t *path;
    const char16_t *fileName;
    const char16_t *filePath;
    const char16_t *fileDir;
    const char16_t *ext;
};

TEST(PathUtils, SplitsOnBothSeparators)
{
    // Both '/' and '\' count as separators. A dot inside a folder name is not an extension. A bare
    // name gives an empty path and dir. The root '/' keeps its slash as dir. A doubled separator
    // stays in the dir. A name that starts with a dot is all extension.
    const PathCase cases[] = {
        {u"/a/b/c.txt", u"c.txt", u"/a/b/", u"/a/b", u".txt"},
        {u"Curves\\x.spl", u"x.spl", u"Curves\\", u"Curves", u".spl"},
        {u"/a.b/c", u"c", u"/a.b/", u"/a.b", u""},
        {u"noext", u"noext", u"", u"", u""},
        {u"/x", u"x", u"/", u"/", u""},
        {u"a//b", u"b", u"a//", u"a//", u""},
        {u"dir/.hidden", u".hidden", u"dir/", u"dir", u".hidden"},
    };
    for (const auto &c : cases) {
        const QString p = QString::fromUtf16(c.path);
        // Tags every failing expectation with the current path, so the table row can be found.
        SCOPED_TRACE(p.toStdString());
        EXPECT_EQ(ExtractFileNameW(p), QString::fromUtf16(c.fileName));
        EXPECT_EQ(ExtractFilePathW(p), QString::fromUtf16(c.filePath));
        EXPECT_EQ(ExtractFileDirW(p), QString::fromUtf16(c.fileDir));
        EXPECT_EQ(ExtractFileExtW(p), QString::fromUtf16(c.ext));
    }
}

TEST(PathUtils, ChangeExtensionAndTrailingDelimiters)
{
    EXPECT_EQ(ChangeFileExtW(QStringLiteral("/p/quarvel"), QStringLiteral(".ini")), QStringLiteral("/p/quarvel.ini"));
    EXPECT_EQ(ChangeFileExtW(QStringLiteral("/p.d/q.exe"), QStringLiteral(".ini")), QStringLiteral("/p.d/q.ini"));
    // An empty new extension removes only the last one: 'a.b.c' becomes 'a.b'.
    EXPECT_EQ(ChangeFileExtW(QStringLiteral("a.b.c"), QString()), QStringLiteral("a.b"));
    EXPECT_EQ(IncludeTrailingPathDelimiterW(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiterW(QStringLiteral("a\\")), QStringLiteral("a\\"));
    EXPECT_EQ(ExcludeTrailingPathDelimiterW(QStringLiteral("/a/")), QStringLiteral("/a"));
    // Drops both the folder and only the last extension.
    EXPECT_EQ(ExtractFileBaseNameW(QStringLiteral("/usr/bin/quarvel.bin")), QStringLiteral("quarvel"));
}

TEST(PathUtils, SameFileName)
{
    // A leading './' or '.\' is ignored and case is folded, Cyrillic included. A differing folder
    // still makes the names unequal.
    EXPECT_TRUE(SameFileNameW(QStringLiteral("./Data.Container"), QStringLiteral("data.container")));
    EXPECT_TRUE(SameFileNameW(QStringLiteral(".\\Файл"), QStringLiteral("файл")));
    EXPECT_FALSE(SameFileNameW(QStringLiteral("a/b"), QStringLiteral("b")));
}

TEST(PathUtils, ExpandFileName)
{
    const QString cur = QStringLiteral("/x/y");
    // Relative parts resolve against /x/y. One '..' leaves /x, and extra '..' past the root stop
    // at '/'. A '.' and doubled separators collapse, while a trailing separator stays. An absolute
    // input comes back unchanged, '..' included, and a leading '//' in the base is kept.
    EXPECT_EQ(ExpandFileNameW(QStringLiteral("../a.txt"), cur), QStringLiteral("/x/a.txt"));
    EXPECT_EQ(ExpandFileNameW(QStringLiteral("..\\a.txt"), cur), QStringLiteral("/x/a.txt"));
    EXPECT_EQ(ExpandFileNameW(QStringLiteral("../../../../a.txt"), cur), QStringLiteral("/a.txt"));
    EXPECT_EQ(ExpandFileNameW(QStringLiteral("./b//c/"), cur), QStringLiteral("/x/y/b/c/"));
    EXPECT_EQ(ExpandFileNameW(QStringLiteral("/abs/../kept"), cur), QStringLiteral("/abs/../kept"));
    EXPECT_EQ(ExpandFileNameW(QStringLiteral("f"), QStringLiteral("//server/share")), QStringLiteral("//server/share/f"));
}

TEST(WideSysUtils, ExistsAndForceDirectories)
{
    // write creates the file in the fresh folder and returns its full path.
    TempDir dir;
    const QString file = dir.write(QStringLiteral("f.txt"), "x");
    EXPECT_TRUE(FileExistsW(file));
    EXPECT_FALSE(DirectoryExistsW(file));
    EXPECT_TRUE(DirectoryExistsW(dir.path()));
    EXPECT_FALSE(FileExistsW(dir.path()));

    // Mixed separators and a trailing one are accepted, and all three levels are created.
    const QString chain = dir.file(QStringLiteral("a/b\\c/"));
    EXPECT_TRUE(WideForceDirectories(chain));
    EXPECT_TRUE(DirectoryExistsW(dir.file(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(WideForceDirectories(chain)); // existing is success
    // The root already exists, so the call reports success.
    EXPECT_TRUE(WideForceDirectories(QStringLiteral("/")));
    EXPECT_FALSE(WideForceDirectories(file + QStringLiteral("/sub"))); // a file is in the way
    // An empty name is not reported through the return value but raised as Exception. The inner
    // catch checks the message and rethrows, so EXPECT_THROW still sees the exception.
    EXPECT_THROW(
        {
            try {
                WideForceDirectories(QString());
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("WideForceDirectories: empty directory name"));
                throw;
            }
        },
        Exception);
}
