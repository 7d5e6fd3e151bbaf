/*
 * Tests reading version strings from files. The test program's own block must carry the
 * compiled-in version macros and product name, and a key that is absent reads as empty. A file
 * with no block, or a missing file, gives size 0 and empty values without throwing. BuildBlock and
 * FromBlock round-trip a block whose query path is made from language 0409 and code page 04b0.
 */
#include "app/VersionInfo.h"
#include "app/WideSysUtils.h"
#include "platform/BuildVersion.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(VersionInfo, OwnProgramHasCompiledInStrings)
{
    const TVersionInfo info(GetProgramFileNameW());
    EXPECT_GT(info.Size(), 0);
    EXPECT_EQ(info.VersionValue(QStringLiteral("FileVersion")), QStringLiteral(QUARVEL_FILE_VERSION));
    EXPECT_EQ(info.VersionValue(QStringLiteral("ProductName")), QStringLiteral("Quarvel"));
    EXPECT_EQ(info.VersionValue(QStringLiteral("ProductVersion")), QStringLiteral(QUARVEL_PRODUCT_VERSION));
    EXPECT_EQ(info.VersionValue(QStringLiteral("CompanyName")), QString());
}

TEST(VersionInfo, OtherFileHasNoBlockAndNoError)
{
    TempDir dir;
    const TVersionInfo info(dir.write(QStringLiteral("plain.bin"), "x"));
    EXPECT_EQ(info.Size(), 0);
    EXPECT_EQ(info.VersionValue(QStringLiteral("FileVersion")), QString());
    const TVersionInfo missing(dir.file(QStringLiteral("missing")));
    EXPECT_EQ(missing.Size(), 0);
}

TEST(VersionInfo, QueryUsesFirstTranslation)
{
    const QByteArray block = TVersionInfo::BuildBlock(0x0409, 0x04b0, {{QStringLiteral("FileVersion"), QStringLiteral("7")}});
    EXPECT_TRUE(block.contains("\\StringFileInfo\\040904b0\\FileVersion"));
    EXPECT_EQ(TVersionInfo::FromBlock(block).VersionValue(QStringLiteral("FileVersion")), QStringLiteral("7"));
}
