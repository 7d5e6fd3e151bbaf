/*
 * Tests TFileStreamW, a file stream opened by name with fm open and share flags. It covers
 * creating and reading back a file with a non-ASCII name, and expanding a relative name to a
 * canonical absolute one. It also covers the EFOpenError and EFCreateError message text, refusing
 * mode values outside the accepted set, and share modes enforced between streams in one process.
 */
#include "app/Exceptions.h"
#include "app/FileStreamW.h"
#include "app/WideSysUtils.h"

#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(FileStreamW, CreateWriteReadBack)
{
    TempDir dir;
    const QString name = dir.file(QStringLiteral("новый.bin"));
    {
        TFileStreamW s(name, fmCreate);
        EXPECT_EQ(s.FileName(), name);
        EXPECT_EQ(s.write("abc", 3), 3);
    }
    TFileStreamW r(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(r.readAll(), QByteArray("abc"));
}

TEST(FileStreamW, RelativeNameIsExpanded)
{
    TempDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        // sub does not exist, so the file can only be made if the ".." is resolved within the
        // name.
        TFileStreamW s(QStringLiteral("sub/../rel.txt"), fmCreate);
        // canonicalPath resolves any symbolic link in the temporary folder's path, so both sides
        // compare equal.
        EXPECT_EQ(s.FileName(), QDir(dir.path()).canonicalPath() + QStringLiteral("/rel.txt"));
    }
    QDir::setCurrent(old);
}

TEST(FileStreamW, MissingFileGivesOpenError)
{
    TempDir dir;
    const QString name = dir.file(QStringLiteral("missing.txt"));
    try {
        TFileStreamW s(name, fmOpenRead);
        FAIL() << "no exception";
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"") + name + QStringLiteral("\". ")))
            << e.what();
        EXPECT_GT(e.Message().size(), name.size() + 20); // carries the system's text
    }
}

TEST(FileStreamW, CreateInMissingFolderGivesCreateError)
{
    TempDir dir;
    const QString name = dir.file(QStringLiteral("no/such/folder.txt"));
    try {
        TFileStreamW s(name, fmCreate);
        FAIL() << "no exception";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"") + name + QStringLiteral("\". ")));
    }
}

TEST(FileStreamW, InvalidModesFailLikeMissingFile)
{
    TempDir dir;
    const QString name = dir.write(QStringLiteral("x.txt"), "x");
    // Both values lie outside the accepted modes and raise EFOpenError, as a missing file does.
    EXPECT_THROW(TFileStreamW(name, 0x0003), EFOpenError);
    EXPECT_THROW(TFileStreamW(name, 0x0050), EFOpenError);
}

TEST(FileStreamW, SharingModes)
{
    TempDir dir;
    const QString name = dir.write(QStringLiteral("x.txt"), "x");
    {
        TFileStreamW exclusive(name, fmOpenWrite | fmShareExclusive);
        // While an exclusive writer holds the file, a reader that denies writing is refused, but
        // one that denies nothing gets in.
        EXPECT_THROW(TFileStreamW(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
        TFileStreamW any(name, fmOpenRead | fmShareDenyNone);
        EXPECT_TRUE(any.isOpen());
    }
    TFileStreamW reader1(name, fmOpenRead | fmShareDenyWrite);
    TFileStreamW reader2(name, fmOpenRead | fmShareDenyWrite);
    // Two readers that deny writing coexist, and an exclusive writer is then refused.
    EXPECT_THROW(TFileStreamW(name, fmOpenWrite | fmShareExclusive), EFOpenError);
}
