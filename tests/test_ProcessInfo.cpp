#include "platform/ProcessInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// A program replaced while it runs keeps its own name, so its settings file
// beside it (named after the program) stays the same.
TEST(ProcessInfo, ProgramPathOfAReplacedFileDropsTheKernelsMark)
{
    TempDir dir;
    const QString program = dir.file(QStringLiteral("quarvel"));
    const QString oddButReal = dir.write(QStringLiteral("odd (deleted)"), "x");
    struct TCase
    {
        QString Target;
        QString Expected;
    };
    const TCase cases[] = {
        { program, program },
        { program + QStringLiteral(" (deleted)"), program },
        // A file whose name really ends so is that file.
        { oddButReal, oddButReal },
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Platform::ProgramPathFromLink(c.Target), c.Expected) << c.Target.toStdString();
    EXPECT_FALSE(Platform::ProgramFilePath().endsWith(QStringLiteral(" (deleted)")));
}
