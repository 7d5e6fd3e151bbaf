// The installed program: the build is installed into a temporary prefix
// (cmake --install --prefix) and the installed programs run from there, with
// their own home and XDG folders, far from the build folder and its data.

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>

namespace {

// The outcome of one child process: ExitCode stays −1 when the process timed out or did not exit
// normally.
struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class Installed : public testing::Test
{
protected:
    // Installs the build once for the whole suite with cmake --install into a temporary prefix,
    // waiting up to 120 s, and counts it a success only on a normal exit with code 0.
    static void SetUpTestSuite()
    {
        Prefix = new TempDir;
        QProcess install;
        install.start(QStringLiteral(CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(QUARVEL_BUILD_DIR), QStringLiteral("--prefix"),
                Prefix->path() });
        install.waitForFinished(120000);
        InstallOutput = QString::fromLocal8Bit(install.readAllStandardOutput() + install.readAllStandardError());
        InstallOk = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete Prefix;
        Prefix = nullptr;
    }
    // When the install failed, every test stops here and shows the install's output.
    void SetUp() override { ASSERT_TRUE(InstallOk) << InstallOutput.toStdString(); }

    static QString installed(const QString &relative) { return Prefix->file(relative); }

    // The user's folders of one run, all under the test's own folder.
    QProcessEnvironment environment(const QString &dataDirs) const
    {
        // Starts from the system environment. Each named variable then points to a fresh folder of
        // that name under FUser, so the programs see none of the real user's files.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CONFIG_DIRS",
                 "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR" }) {
            const QString folder = FUser.file(QString::fromLatin1(name));
            QDir().mkpath(folder);
            env.insert(QString::fromLatin1(name), folder);
        }
        // The runtime folder is set to mode 0700, as the XDG base directory rules require of it.
        QFile::setPermissions(FUser.file(QStringLiteral("XDG_RUNTIME_DIR")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // XDG_DATA_DIRS comes from the caller, so each test controls where installed data can be
        // found.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUARVEL_QUIT_AFTER_SHOW"), QStringLiteral("1"));
        return env;
    }

    // Runs one program from FUser with the given environment and collects its exit code and both
    // output streams.
    TRun run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
        bool withoutPrivileges = false) const
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(FUser.path());
        if (withoutPrivileges) {
            // Root writes into read-only folders; without these capabilities
            // the permission bits hold for it as for anyone.
            process.setChildProcessModifier([] {
                for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
                    ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
            });
        }
        process.start(program, arguments);
        TRun result;
        // After 60 s the process is killed and reaped, and the result reports "did not end" with
        // ExitCode −1.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            result.Err = QStringLiteral("did not end");
            return result;
        }
        // A crash counts as −1, so it never passes for a real exit code.
        result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.Out = QString::fromUtf8(process.readAllStandardOutput());
        result.Err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // The installed programs copied to a folder of their own: nothing beside
    // them and no ../share, so only $XDG_DATA_DIRS can lead to the data.
    QString movedBin() const
    {
        const QString bin = FUser.file(QStringLiteral("elsewhere/bin"));
        QDir().mkpath(bin);
        for (const QString &name : { QStringLiteral("quarvel"), QStringLiteral("quarvel-cli") })
            QFile::copy(installed(QStringLiteral("bin/") + name), bin + u'/' + name);
        return bin;
    }

    // Prefix, InstallOk and InstallOutput are shared by all tests of the suite, while FUser is
    // made anew for each test.
    static inline TempDir *Prefix = nullptr;
    static inline bool InstallOk = false;
    static inline QString InstallOutput;
    TempDir FUser;
};

// Command-line arguments that make quarvel-cli calculate one LED at 700, which needs the installed
// data.
const QStringList CalcArguments { QStringLiteral("calc"), QStringLiteral("--led"), QStringLiteral("QN-P35"),
    QStringLiteral("--current"), QStringLiteral("700") };

} // namespace

TEST_F(Installed, EveryFileInItsPlace)
{
    const QString id = QStringLiteral("org.quarvel.Quarvel");
    QStringList files { QStringLiteral("bin/quarvel"), QStringLiteral("bin/quarvel-cli"),
        QStringLiteral("bin/quarvel-pack"), QStringLiteral("share/quarvel/Data/Data.container"),
        QStringLiteral("share/applications/") + id + QStringLiteral(".desktop"),
        QStringLiteral("share/metainfo/") + id + QStringLiteral(".metainfo.xml"),
        QStringLiteral("share/icons/hicolor/scalable/apps/") + id + QStringLiteral(".svg") };
    // Icons are expected as PNG files in five sizes beside the scalable SVG.
    for (const char *size : { "16x16", "32x32", "48x48", "128x128", "256x256" })
        files.append(QStringLiteral("share/icons/hicolor/%1/apps/%2.png").arg(QString::fromLatin1(size), id));
#ifdef QUARVEL_MAN_PAGES
    // Man pages are checked only when the build defines QUARVEL_MAN_PAGES.
    for (const char *page : { "quarvel", "quarvel-cli", "quarvel-pack" })
        files.append(QStringLiteral("share/man/man1/%1.1.gz").arg(QString::fromLatin1(page)));
#endif
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo(installed(file)).isFile()) << file.toStdString();
    // No empty data folder beside the installed program.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("bin/Data"))));
}

TEST_F(Installed, ProgramAnswersHelpAndVersion)
{
    const QProcessEnvironment env = environment(installed(QStringLiteral("share")));
    const TRun version = run(installed(QStringLiteral("bin/quarvel")), { QStringLiteral("--version") }, env);
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_TRUE(version.Out.startsWith(QStringLiteral("quarvel (Quarvel) "))) << version.Out.toStdString();
    const TRun help = run(installed(QStringLiteral("bin/quarvel")), { QStringLiteral("--help") }, env);
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: quarvel [OPTION]...\n"))) << help.Out.toStdString();
}

TEST_F(Installed, ToolAndProgramFindTheInstalledData)
{
    struct TCase
    {
        const char *Layout;
        QString Bin;
        QString DataDirs;
    };
    const QString nowhere = FUser.file(QStringLiteral("no-share"));
    // In the first layout XDG_DATA_DIRS points only to a missing folder, so the data can only be
    // found through ../share beside bin. In the second, the missing folder comes first in the
    // colon-separated list and the installed share comes second.
    const TCase cases[] = {
        { "as installed, through ../share", installed(QStringLiteral("bin")), nowhere },
        { "moved away, through XDG_DATA_DIRS", movedBin(), nowhere + u':' + installed(QStringLiteral("share")) },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Layout);
        const QProcessEnvironment env = environment(c.DataDirs);
        const TRun cli = run(c.Bin + QStringLiteral("/quarvel-cli"), CalcArguments, env);
        EXPECT_EQ(cli.ExitCode, 0) << cli.Err.toStdString();
        EXPECT_TRUE(cli.Out.contains(QStringLiteral("QN-P35"))) << cli.Out.toStdString();
        // The GUI program is started with no arguments and must also end with code 0.
        const TRun program = run(c.Bin + QStringLiteral("/quarvel"), {}, env);
        EXPECT_EQ(program.ExitCode, 0) << program.Err.toStdString();
        // Finding the data made no user data folder.
        EXPECT_FALSE(QFileInfo::exists(FUser.file(QStringLiteral("XDG_DATA_HOME/Quarvel/Data"))));
    }
}

TEST_F(Installed, WithoutDataTheToolNamesThePlacesSearchedAndTheProgramFails)
{
    const QString bin = movedBin();
    const QString nowhere = FUser.file(QStringLiteral("no-share"));
    const QProcessEnvironment env = environment(nowhere);
    const TRun cli = run(bin + QStringLiteral("/quarvel-cli"), CalcArguments, env);
    // Without data, quarvel-cli exits with 1. Its error must list the data file beside the
    // program, the one under the user's data folder and the one under each XDG_DATA_DIRS entry.
    // The GUI program exits with 3.
    EXPECT_EQ(cli.ExitCode, 1);
    for (const QString &place : { bin + QStringLiteral("/Data/Data.container"),
             FUser.file(QStringLiteral("XDG_DATA_HOME/Quarvel/Data/Data.container")),
             nowhere + QStringLiteral("/quarvel/Data/Data.container") })
        EXPECT_TRUE(cli.Err.contains(place)) << cli.Err.toStdString();
    EXPECT_EQ(run(bin + QStringLiteral("/quarvel"), {}, env).ExitCode, 3);
}

TEST_F(Installed, ReadOnlyProgramFolderIsReadAndTheUserFileWritten)
{
    // The program in a read-only folder with a settings file of its own, which
    // answers the first-run question.
    const QString bin = movedBin();
    // This settings file answers the first-run question, and its FirstRun=0 must reach the user's
    // file.
    const QByteArray programSettings = "[Misc]\nFirstRun=0\nUpdateAutoCheck=0\n";
    const QString ini = bin + QStringLiteral("/quarvel.ini");
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(programSettings);
    }
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The file is made readable only, and the folder readable and searchable, for everyone.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(bin, readOnly);
    // Gives the owner back write permission on the folder when the test leaves this scope, whether
    // it passes, fails an ASSERT or skips.
    struct TWritableAgain
    {
        QString Folder;
        ~TWritableAgain()
        {
            QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    } writableAgain { bin };
    // The shell is started without the capabilities and writes into the folder passed as $0. If it
    // succeeds, this user can still write to read-only folders, so the test cannot show anything
    // and is skipped.
    const TRun probe = run(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("echo > \"$0\"/probe"), bin }, environment(QString()), true);
    if (probe.ExitCode == 0) {
        QFile::remove(bin + QStringLiteral("/probe"));
        GTEST_SKIP() << "this user writes into read-only folders and cannot give that up";
    }

    const QProcessEnvironment env = environment(installed(QStringLiteral("share")));
    const TRun program = run(bin + QStringLiteral("/quarvel"), {}, env, true);
    EXPECT_EQ(program.ExitCode, 0) << program.Err.toStdString();
    // No message at all: the user's messages go to standard error in this run.
    for (const QString &text : { QStringLiteral("ошибка"), QStringLiteral("No such file") })
        EXPECT_FALSE(program.Err.contains(text)) << program.Err.toStdString();

    // The settings are expected in the user's config folder, and the program's own read-only file
    // must stay byte for byte as written.
    const QString userFile = FUser.file(QStringLiteral("XDG_CONFIG_HOME/Quarvel/quarvel.ini"));
    QFile user(userFile);
    ASSERT_TRUE(user.open(QIODevice::ReadOnly)) << userFile.toStdString();
    EXPECT_TRUE(user.readAll().contains("FirstRun=0"));
    QFile programFile(ini);
    ASSERT_TRUE(programFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(programFile.readAll(), programSettings);
    // No new file may appear in the read-only program folder.
    EXPECT_EQ(QDir(bin).entryList(QDir::Files, QDir::Name),
        (QStringList { QStringLiteral("quarvel"), QStringLiteral("quarvel-cli"), QStringLiteral("quarvel.ini") }));
}
