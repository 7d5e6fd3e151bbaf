#include "platform/ShellOpen.h"
#include "support/FakeShell.h"

#include <gtest/gtest.h>

TEST(ShellOpen, HandsTheTargetToTheDesktop)
{
    FakeShell shell;
    EXPECT_TRUE(Platform::ShellOpen(QStringLiteral("https://example.org/a?b=1&c=2")));
    EXPECT_EQ(shell.Opened(), QStringList { QStringLiteral("https://example.org/a?b=1&c=2") });

    // Spaces and non-Latin letters reach it as one argument; a leading "-" is
    // not taken for an option.
    EXPECT_TRUE(Platform::ShellOpen(QStringLiteral("/tmp/Светодиод 1.png")));
    EXPECT_TRUE(Platform::ShellOpen(QStringLiteral("-file.txt")));
    QStringList later = shell.Opened(3).mid(1);
    later.sort(); // the two detached runs may finish in either order
    EXPECT_EQ(later, (QStringList { QStringLiteral("./-file.txt"), QStringLiteral("/tmp/Светодиод 1.png") }));
}

TEST(ShellOpen, FailsWithoutTargetOrOpener)
{
    {
        FakeShell shell;
        EXPECT_FALSE(Platform::ShellOpen(QString()));
        EXPECT_TRUE(shell.Opened(1, 300).isEmpty());
    }
    const QByteArray path = qgetenv("PATH");
    TempDir empty;
    ::setenv("PATH", QFile::encodeName(empty.path()).constData(), 1);
    EXPECT_FALSE(Platform::ShellOpen(QStringLiteral("https://example.org")));
    ::setenv("PATH", path.constData(), 1);
}
