/*
 * Tests the installer that writes a list of new files into the program folder, replaces the
 * program file and keeps the old one as quarvel.old.exe. Files builds three entries: a replaced
 * data file, a new file in folders that do not yet exist, and the program itself, which is flagged
 * true. The installer's Rename and Remove are assignable members. The tests wrap them to fail one
 * chosen call, then check that every old file and folder is as before and that the exception names
 * the step that failed. RestartProgram is checked to start a script in its own folder with no
 * arguments.
 */
#include "net/UpdateInstall.h"
#include "support/EventWait.h"
#include "support/UpdaterFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program, a replaced file, and a new file in a new folder.
QList<TInstallFile> Files(const TProgramFolders &program)
{
    // Only the program entry has the third field set. The first test's progress lines show that it
    // is replaced before the other files are saved.
    return { { program.Exe("Data/Data.container"), "new data", false },
        { program.Exe("New/Deeper/notes.txt"), "new notes", false },
        { program.Folders.ProgramFile, "new program", true } };
}

} // namespace

TEST(UpdateInstall, InstallsEveryFileAndKeepsTheProgramAsBackup)
{
    TProgramFolders program;
    program.Root.write(QStringLiteral("prog/Data/Data.container"), "old data");
    // An older backup is already present; the expected result has it overwritten by the previous
    // program.
    program.Root.write(QStringLiteral("prog/quarvel.old.exe"), "older backup");
    ::chmod(QFile::encodeName(program.Folders.ProgramFile).constData(), 0751);
    TUpdateInstaller installer;
    QStringList lines;
    installer.OnLine = [&](const QString &line) { lines.append(line); };
    installer.Install(Files(program));

    const auto files = program.Snapshot();
    EXPECT_EQ(files, (QMap<QString, QByteArray> { { "/prog/quarvel", "new program" },
                         { "/prog/quarvel.old.exe", "old program" }, { "/prog/Data/Data.container", "new data" },
                         { "/prog/New/Deeper/notes.txt", "new notes" } }));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(program.Folders.ProgramFile).constData(), &info), 0);
    // Masking with 07777 keeps the permission bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0751u); // still runs
    EXPECT_EQ(lines, (QStringList { "Выполняется замена исполняемого файла...",
                         "Выполняется сохранение остальных файлов...", "Сохранение Data.container ...",
                         "Сохранение notes.txt ..." }));
}

TEST(UpdateInstall, AnyFailingStepLeavesEveryOldFileAsItWas)
{
    // The n-th rename or removal fails, for every n up to the last one.
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        TProgramFolders program;
        program.Root.write(QStringLiteral("prog/Data/Data.container"), "old data");
        program.Root.write(QStringLiteral("prog/quarvel.old.exe"), "older backup");
        const auto before = program.Snapshot();
        const QStringList foldersBefore = program.FolderList();
        TUpdateInstaller installer;
        int calls = 0;
        bool failed = false;
        // The originals are copied before the members are reassigned. Copying afterwards would
        // make each wrapper call itself.
        const auto rename = installer.Rename;
        const auto remove = installer.Remove;
        installer.Rename = [&](const QString &from, const QString &to) {
            // The comma expression records that the injected failure fired and yields EIO. The
            // catch block requires that flag.
            return ++calls == failAt && !failed ? (failed = true, EIO) : rename(from, to);
        };
        installer.Remove = [&](const QString &path) {
            return ++calls == failAt && !failed ? (failed = true, EIO) : remove(path);
        };
        try {
            installer.Install(Files(program));
        } catch (const EUpdateInstallError &e) {
            // An exception is accepted only when it comes from the injected failure.
            EXPECT_TRUE(failed);
            auto after = program.Snapshot();
            // Only the backup removed before the program's move may be gone.
            if (!after.contains("/prog/quarvel.old.exe"))
                after.insert("/prog/quarvel.old.exe", "older backup");
            // Files are compared by path and content, and the message is printed on a mismatch.
            EXPECT_EQ(after, before) << e.Message().toStdString();
            EXPECT_EQ(program.FolderList(), foldersBefore);
            continue;
        }
        // The first run that got through failed nothing that mattered: every
        // step before was covered.
        EXPECT_GT(failAt, 3);
        break;
    }
}

TEST(UpdateInstall, ErrorsNameWhatFailed)
{
    TProgramFolders program;
    program.Root.write(QStringLiteral("prog/quarvel.old.exe"), "older backup");
    struct TCase
    {
        const char *Name;
        std::function<void(TUpdateInstaller &)> Break;
        QString Message;
    };
    // A Remove that always fails stops the install at the backup's removal. A Rename that always
    // fails stops it at the program's rename. Each case expects its own message.
    const QList<TCase> cases = {
        { "backup", [](TUpdateInstaller &i) { i.Remove = [](const QString &) { return EBUSY; }; },
            "Не удалось удалить резервную копию исполняемого файла" },
        { "program", [](TUpdateInstaller &i) { i.Rename = [](const QString &, const QString &) { return EBUSY; }; },
            "Не удалось переименовать старый исполняемый файл" },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TUpdateInstaller installer;
        // Each case starts from a fresh installer with only its break applied.
        c.Break(installer);
        try {
            installer.Install(Files(program));
            ADD_FAILURE() << "installed";
        } catch (const EUpdateInstallError &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // A folder in the place of a file: the rename onto it fails, and what was
    // placed before goes back.
    QDir().mkpath(program.Exe("Data/Data.container/inside"));
    const auto before = program.Snapshot();
    try {
        // A default installer uses the real rename and remove.
        TUpdateInstaller().Install(Files(program));
        ADD_FAILURE() << "installed";
    } catch (const EUpdateInstallError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Не удалось сохранить файл "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Data.container"))) << e.Message().toStdString();
    }
    // The keys are compared first so that an added or lost file shows as such before any content
    // difference.
    EXPECT_EQ(program.Snapshot().keys(), before.keys());
    EXPECT_EQ(program.Snapshot(), before);
}

TEST(UpdateInstall, ReadOnlyFolderWritesNothing)
{
    TProgramFolders program;
    program.Root.write(QStringLiteral("prog/Data/Data.container"), "old data");
    const QString data = program.Exe("Data");
    // Root writes into any folder it may not write to, but not into an
    // immutable one.
    const bool root = ::geteuid() == 0;
    // chattr +i makes the folder immutable even for root. The test is skipped when that cannot be
    // done.
    if (root && QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), data }) != 0)
        GTEST_SKIP() << "no read-only folder for root here";
    if (!root)
        ::chmod(QFile::encodeName(data).constData(), 0555);
    const auto before = program.Snapshot();
    try {
        TUpdateInstaller().Install(Files(program));
        ADD_FAILURE() << "installed";
    } catch (const EUpdateInstallError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Не удалось сохранить файл "))) << e.Message().toStdString();
    }
    EXPECT_EQ(program.Snapshot(), before);
    // The folder list proves that New and New/Deeper were not created before the failure.
    EXPECT_EQ(program.FolderList(), (QStringList { "/prog", "/prog/Data" }));
    // The folder is made writable again so the temporary tree can be removed.
    if (root)
        QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), data });
    else
        ::chmod(QFile::encodeName(data).constData(), 0755);
}

TEST(UpdateInstall, RestartStartsTheProgramFileInItsFolder)
{
    TempDir dir;
    const QString marker = dir.file(QStringLiteral("started"));
    // The script writes its working directory, then its argument count, into the marker file.
    const QString program = dir.write(QStringLiteral("bin/stand-in"),
        "#!/bin/sh\npwd > '" + QFile::encodeName(marker) + "'\necho \"$#\" >> '" + QFile::encodeName(marker) + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(RestartProgram(program));
    QDeadlineTimer deadline(10000);
    // The script runs in its own process, so the test polls for up to 10 s until at least a path
    // and a newline are written.
    while (!deadline.hasExpired() && QFileInfo(marker).size() < 3)
        QThread::msleep(20);
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The canonical path of bin is expected, then 0 for no arguments.
    EXPECT_EQ(file.readAll(), QFile::encodeName(QFileInfo(dir.file("bin")).canonicalFilePath()) + "\n0\n");
    // A file that does not exist gives false.
    EXPECT_FALSE(RestartProgram(dir.file(QStringLiteral("none"))));
}
