/*
 * Drives the update procedure end to end against a local nginx serving a configuration and files,
 * with a fixture that records every line, message, question and choice the procedure reports. Each
 * test publishes a configuration, then runs Check, which starts a check and waits for the choices.
 * Most tests then run Run, which executes one choice and waits for the end. State passes through
 * `Record`, which `Check` resets and `Run` partly clears. The procedure is built once per test in
 * `SetUp` on a task manager, and the manager is shut down in `TearDown` after the procedure is
 * destroyed. A last test calls the download task's scheme rule directly.
 */
#include "net/QVUpdate.h"
#include "app/ResMgr.h"
#include "net/UpdateDownloadTask.h"
#include "net/UpdateInstall.h"
#include "net/inetTaskManager.h"
#include "platform/WinInet.h"
#include "support/EventWait.h"
#include "support/TestHttpServer.h"
#include "support/TestNginx.h"
#include "support/UpdaterFixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

const QString NoChanges = QStringLiteral("Изменений не обнаружено. В обновлении нет необходимости.");
const QString Done = QStringLiteral("Обновление завершено");

class UpdateProcedureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Proxy variables are cleared before any request is made, so downloads go straight to the
        // local server.
        ClearProxyVariables();
        Platform::InternetSetReadStallMs(100);
        // Without nginx the test is skipped before the task manager exists; `TearDown` relies on
        // that through its `TaskMgr()` check.
        if (!Nginx.Running())
            GTEST_SKIP() << "nginx did not start";
        ASSERT_NE(TTaskMgr::Create(), nullptr);
        TaskMgr()->SetMaxThreads(TUpdateProcedure::MaxThreads);
        // `Nginx.Url("")` is the base address the procedure asks for its configuration and
        // resolves entry paths against; callbacks land in `Record`.
        Procedure = std::make_unique<TUpdateProcedure>(Nginx.Url(""), Program.Folders, Record.View());
    }
    void TearDown() override
    {
        // The procedure goes first, the reverse of `SetUp`'s order, so the manager shuts down with
        // nothing of the procedure left on it.
        Procedure.reset();
        if (TaskMgr()) {
            EXPECT_TRUE(TTaskMgr::Shutdown(5000));
        }
    }

    // Publishes the configuration ("index.html" answers "/?update") and the files.
    void Publish(const QList<TConfigEntry> &entries, const QMap<QByteArray, QByteArray> &files = {})
    {
        // "index.html" is replaced on every call, so each test case sees only its own
        // configuration.
        Nginx.AddFile(QStringLiteral("index.html"), ConfigText(entries));
        for (auto it = files.begin(); it != files.end(); ++it)
            Serve(QString::fromUtf8(it.key()), it.value());
    }
    void Serve(const QString &name, const QByteArray &bytes)
    {
        // Entry paths such as "f/a" need their folders to exist under the server root before the
        // file can be written.
        QDir().mkpath(QFileInfo(Nginx.FilePath(name)).path());
        Nginx.AddFile(name, bytes);
    }
    void Check()
    {
        // `Record` is reset as a whole, so lines, messages and choices of an earlier case in a
        // loop cannot satisfy the wait below.
        Record = {};
        Procedure->StartCheck();
        // The installer stays enabled even when the configuration fails, as the
        // malformed-configuration test expects, so this wait ends on success and on error alike.
        ASSERT_TRUE(WaitUntil([this] { return Record.Choices && Record.Choices->InstallerEnabled; }, 20000));
    }
    // Carries out the choice and waits for the end: done or a message.
    void Run(TUpdateChoice choice)
    {
        // Only the lines are cleared: the choices from `Check` stay in place, and leftover
        // messages would end the wait below at once.
        Record.Lines.clear();
        Procedure->Execute(choice);
        ASSERT_TRUE(WaitUntil(
            [this] { return !Record.Messages.isEmpty() || Record.Lines.contains(Done) || Record.Closed; }, 30000));
        PumpFor(100); // nothing else may come
    }
    QByteArray Local(const QString &name) const
    {
        QFile file(Program.Exe(name));
        // "<missing>" lets a comparison show an absent file in its failure text instead of an
        // empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    TResourceManager ResourceManager;
    TTestNginx Nginx;
    TProgramFolders Program;
    TUpdateRecord Record;
    std::unique_ptr<TUpdateProcedure> Procedure;
};

} // namespace

TEST_F(UpdateProcedureTest, CheckComparesEveryEntryWithItsLocalFile)
{
    const QByteArray same = PatternBody(5000), other = PatternBody(700);
    Program.Root.write(QStringLiteral("prog/same.bin"), same);
    Program.Root.write(QStringLiteral("prog/lower.bin"), same);
    Program.Root.write(QStringLiteral("prog/resized.bin"), other);
    // Same size as "same", one byte different at offset 100, so only a content comparison can find
    // the change.
    Program.Root.write(QStringLiteral("prog/edited.bin"), QByteArray(same).replace(100, 1, "!"));
    TConfigEntry lower = FileEntry("/f/same", same, "lower.bin");
    // Lower-casing the hex checksum must still match, since it is compared as a number.
    lower.Crc = lower.Crc.toLower();
    struct TCase
    {
        const char *Name;
        QList<TConfigEntry> Entries;
        QStringList Lines;
        TUpdateChoices Choices;
        bool Button;
    };
    // The first two flags follow which modes the configuration names, changed or not: "unchanged"
    // names both modes and gets both, "missing" (default mode) gets only the second, "data-only"
    // only the first.
    const TUpdateChoices nothing { true, true, true, TUpdateChoice::Nothing, TUpdateChoice::Nothing };
    const TUpdateChoices full { true, true, true, TUpdateChoice::Full, TUpdateChoice::Full };
    const QList<TCase> cases = {
        { "unchanged", { FileEntry("/f/same", same, "same.bin"), FileEntry("/f/same", same, "same.bin", "data-only") },
            { NoChanges }, nothing, false },
        // The checksum is a number: its letters' case changes nothing.
        { "lower-case crc", { lower }, { NoChanges }, { false, true, true, TUpdateChoice::Nothing, TUpdateChoice::Nothing },
            false },
        { "missing",
            { FileEntry("/f/new", other, "new.bin") },
            { "Обнаружено изменение файла \"new.bin\" (legend of new.bin)" },
            { false, true, true, TUpdateChoice::Full, TUpdateChoice::Full }, true },
        { "size, then content",
            { FileEntry("/f/same", same, "resized.bin", "data-only"), FileEntry("/f/same", same, "edited.bin", "data-only") },
            { "Обнаружено изменение файла \"resized.bin\" (legend of resized.bin)",
                "Обнаружено изменение файла \"edited.bin\" (legend of edited.bin)" },
            { true, false, true, TUpdateChoice::DataOnly, TUpdateChoice::DataOnly }, true },
        { "both kinds", { FileEntry("/f/new", other, "new.bin", "full, data-only") },
            { "Обнаружено изменение файла \"new.bin\" (legend of new.bin)" }, full, true },
        // The installer is no change to fetch.
        { "installer only", { { "/Update/Setup.exe", "Setup.exe", {}, {}, "installer", "setup", {}, {} } }, { NoChanges },
            { false, false, true, TUpdateChoice::Nothing, TUpdateChoice::Nothing }, false },
    };
    // Cases share one procedure; each republishes the configuration and rechecks, and changed
    // lines come in configuration order.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Publish(c.Entries);
        Check();
        EXPECT_EQ(Record.Lines, c.Lines);
        EXPECT_EQ(Record.Choices, c.Choices);
        EXPECT_EQ(Record.UpdateButton, c.Button);
        EXPECT_TRUE(Record.Messages.isEmpty()) << Record.Messages.join(u'\n').toStdString();
    }
}

TEST_F(UpdateProcedureTest, ConfigurationThatFailsOrIsMalformedLeavesOnlyTheInstaller)
{
    const QByteArray body = PatternBody(100);
    TConfigEntry badSize = FileEntry("/f/a", body, "a.bin");
    // A size with a non-digit character must fail the whole configuration, not just the entry.
    badSize.Size = "12x";
    TConfigEntry badCrc = FileEntry("/f/a", body, "a.bin");
    // A seven-character checksum is refused.
    badCrc.Crc = "1234567";
    // An entry path beginning with "@" would name another host once joined to the base address, so
    // it is refused.
    TConfigEntry otherHost = FileEntry("@evil.example/a", body, "a.bin");
    const QList<std::pair<const char *, QByteArray>> configs = {
        { "size", ConfigText({ badSize }) },
        { "crc", ConfigText({ badCrc }) },
        { "address", ConfigText({ otherHost }) },
        { "no entries", "<html><body>Service unavailable</body></html>" },
        { "too big", QByteArray(TUpdateProcedure::MaxConfigSize + 1, ' ') },
    };
    for (const auto &[name, config] : configs) {
        SCOPED_TRACE(name);
        Nginx.AddFile(QStringLiteral("index.html"), config);
        Check();
        ASSERT_EQ(Record.Messages.size(), 1);
        // The expected prefix ends in two spaces, exactly as the message starts.
        EXPECT_TRUE(Record.Messages[0].startsWith(QStringLiteral("При скачивании конфигурационного файла произошла ошибка  ")))
            << Record.Messages[0].toStdString();
        // Unlike a check that finds nothing, a failed one leaves the last choice empty (`nullopt`)
        // rather than `Nothing`.
        EXPECT_EQ(Record.Choices, (TUpdateChoices { false, false, true, TUpdateChoice::Nothing, std::nullopt }));
        EXPECT_EQ(Record.UpdateButton, false);
    }
    // With no index the server lists nothing for the base folder and answers 403, which the
    // message quotes.
    QFile::remove(Nginx.FilePath(QStringLiteral("index.html")));
    Check();
    ASSERT_EQ(Record.Messages.size(), 1);
    // The folder without its index is refused.
    EXPECT_TRUE(Record.Messages[0].contains(QStringLiteral("403 /permanent/"))) << Record.Messages[0].toStdString();
}

TEST_F(UpdateProcedureTest, FetchesVerifiesAndWritesTheChangedFilesOfTheMode)
{
    // b, at 70000 bytes, is larger than the others, and it does not exist locally; a has old
    // content; c matches.
    const QByteArray a = PatternBody(3000), b = PatternBody(70000), c = PatternBody(10), data = PatternBody(500);
    Program.Root.write(QStringLiteral("prog/a.bin"), "old a");
    Program.Root.write(QStringLiteral("prog/c.bin"), c); // unchanged
    // The folder is given with a backslash and read back below as "Data/Sub", and the entry is
    // data-only, so the Full run skips it.
    Publish({ FileEntry("/f/a", a, "a.bin"), FileEntry("/f/b", b, "b.bin"), FileEntry("/f/c", c, "c.bin"),
                { "/f/d", "d.bin", "Data\\Sub", "", "data-only", "data", QByteArray::number(data.size()), HexCrcOf(data) } },
        { { "f/a", a }, { "f/b", b }, { "f/c", c }, { "f/d", data } });
    Check();
    Run(TUpdateChoice::Full);
    EXPECT_TRUE(Record.Messages.isEmpty()) << Record.Messages.join(u'\n').toStdString();
    EXPECT_EQ(Local(QStringLiteral("a.bin")), a);
    EXPECT_EQ(Local(QStringLiteral("b.bin")), b);
    EXPECT_EQ(Local(QStringLiteral("c.bin")), c);
    EXPECT_EQ(Local(QStringLiteral("Data/Sub/d.bin")), "<missing>"); // not of this mode
    // Downloads finish in no fixed order, so their lines are sorted before comparison.
    QStringList received = Record.Lines.filter(QStringLiteral("Загружен файл"));
    received.sort();
    EXPECT_EQ(received, (QStringList { "Загружен файл a.bin", "Загружен файл b.bin" }));
    // `mid(2)` skips the two download lines checked above; from the saving step on, the order is
    // fixed.
    EXPECT_EQ(Record.Lines.mid(2), (QStringList { "Выполняется сохранение файлов...",
                                       "Выполняется сохранение остальных файлов...", "Сохранение a.bin ...",
                                       "Сохранение b.bin ...", Done }));
    // The restart question; "Нет" closes the window and nothing else.
    ASSERT_EQ(Record.Questions.size(), 1);
    EXPECT_EQ(Record.Questions[0],
        "Обновление|Для завершения обновления следует перезапустить программу. Сделать это сейчас?");
    EXPECT_EQ(Record.Closed, TUpdateClose::Cancel);

    // A second check starts from the state the Full run left, so only d is still a change for the
    // data-only mode.
    Check();
    Run(TUpdateChoice::DataOnly);
    EXPECT_EQ(Local(QStringLiteral("Data/Sub/d.bin")), data);
}

TEST_F(UpdateProcedureTest, OneFailedOrWrongFileWritesNothing)
{
    const QByteArray a = PatternBody(3000), b = PatternBody(4000), c = PatternBody(5000);
    // Every local file starts as "old <name>", so the snapshot shows any file the failed run would
    // have written.
    for (const char *name : { "a.bin", "b.bin", "c.bin" })
        Program.Root.write(QStringLiteral("prog/") + name, QByteArray("old ") + name);
    struct TCase
    {
        const char *Name;
        QByteArray ServedB; // what the server has at /f/b; empty: nothing (404)
        QString Reason;
    };
    const QList<TCase> cases = {
        { "missing", {}, "404" },
        { "shorter", b.left(3999), "размер 3999 байт вместо 4000" },
        // Longer than announced is cut off while it arrives.
        { "longer", b + "x", "" },
        { "other bytes", QByteArray(b).replace(0, 1, "?"), "контрольная сумма" },
    };
    // The loop variable is `c2` because `c` already holds the third body.
    for (const TCase &c2 : cases) {
        SCOPED_TRACE(c2.Name);
        // The earlier case's f/b is removed first, so "missing" really gets a 404.
        QFile::remove(Nginx.FilePath(QStringLiteral("f/b")));
        Publish({ FileEntry("/f/a", a, "a.bin"), FileEntry("/f/b", b, "b.bin"), FileEntry("/f/c", c, "c.bin") },
            { { "f/a", a }, { "f/c", c } });
        if (!c2.ServedB.isEmpty())
            Serve(QStringLiteral("f/b"), c2.ServedB);
        const auto before = Program.Snapshot();
        Check();
        Run(TUpdateChoice::Full);
        ASSERT_EQ(Record.Messages.size(), 1);
        EXPECT_TRUE(Record.Messages[0].startsWith(QStringLiteral("При скачивании файла b.bin  произошла ошибка ")))
            << Record.Messages[0].toStdString();
        // An empty reason matches any text, so for "longer" only the message's start is checked.
        EXPECT_TRUE(Record.Messages[0].contains(c2.Reason)) << Record.Messages[0].toStdString();
        // Comparing whole snapshots shows that a and c, fetched correctly, were not written
        // either.
        EXPECT_EQ(Program.Snapshot(), before);
        EXPECT_FALSE(Record.Lines.contains(QStringLiteral("Выполняется сохранение файлов...")));
        // After the failure, the fetch mode is back to 0 and each entry's fetched data is dropped,
        // so a later run starts from nothing.
        EXPECT_EQ(Procedure->FetchMode(), 0);
        for (const TFileInfo &info : Procedure->FileInfos())
            EXPECT_FALSE(info.Data.has_value()); // what came is discarded
        EXPECT_TRUE(Record.Questions.isEmpty());
    }
}

TEST_F(UpdateProcedureTest, PathsOutsideTheFoldersAreRefusedAndNeverFetched)
{
    const QByteArray body = PatternBody(100);
    QList<TConfigEntry> entries;
    // Each form leaves the folders by a parent step or an absolute path, with either separator.
    for (const QByteArray &path : { QByteArray("../x"), QByteArray("/etc"), QByteArray("..\\x"), QByteArray("a/../../x") }) {
        TConfigEntry e = FileEntry("/f/x", body, "x.bin");
        e.LocalPath = path;
        entries.append(e);
    }
    entries.append(FileEntry("/f/x", body, "..")); // the folder itself
    entries.append(FileEntry("/f/x", body, "ok.bin"));
    Publish(entries, { { "f/x", body } });
    Check();
    ASSERT_EQ(Record.Messages.size(), 1);
    // All five refusals (four paths and the ".." name) are counted in one message, and the valid
    // entry still counts as a change.
    EXPECT_EQ(Record.Messages[0].count(QStringLiteral("ведёт за пределы папок программы, данных и документов")), 5)
        << Record.Messages[0].toStdString();
    EXPECT_EQ(Record.Lines, QStringList { "Обнаружено изменение файла \"ok.bin\" (legend of ok.bin)" });
    // `Run` ends its wait on any message, so the one from `Check` must go first.
    Record.Messages.clear();
    Run(TUpdateChoice::Full);
    EXPECT_EQ(Local(QStringLiteral("ok.bin")), body);
    // Neither the parent folder of the program folder nor the root gets a file.
    EXPECT_FALSE(QFile::exists(Program.Root.file(QStringLiteral("x")))); // prog/../x
    EXPECT_FALSE(QFile::exists(Program.Root.file(QStringLiteral("x.bin"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/x.bin")));
}

TEST_F(UpdateProcedureTest, SelfReplacesTheProgramAndRestartsIt)
{
    const QByteArray program = PatternBody(20000), data = PatternBody(300);
    // A backup already exists; the update must replace it rather than keep it.
    Program.Root.write(QStringLiteral("prog/quarvel.old.exe"), "the backup before");
    Publish({ { "/f/quarvel", "", "", "self", "full", "program", QByteArray::number(program.size()), HexCrcOf(program) },
                FileEntry("/f/data", data, "Data.container", "full,data-only") },
        { { "f/quarvel", program }, { "f/data", data } });
    Check();
    // Both the program entry and the data container count as changes.
    EXPECT_EQ(Record.Lines.size(), 2);
    Run(TUpdateChoice::Full);
    EXPECT_TRUE(Record.Messages.isEmpty()) << Record.Messages.join(u'\n').toStdString();
    EXPECT_EQ(Local(QStringLiteral("quarvel")), program);
    // The backup now holds the program file's previous content, not the earlier backup text.
    EXPECT_EQ(Local(QStringLiteral("quarvel.old.exe")), "old program");
    EXPECT_EQ(Local(QStringLiteral("Data.container")), data);
    EXPECT_TRUE(Record.Lines.contains(QStringLiteral("Выполняется замена исполняемого файла...")));
    EXPECT_TRUE(Record.MainCloseRequested);
    // The restart starts exactly one process, the program file itself, and asks the main window to
    // close.
    EXPECT_EQ(Record.Started, QStringList { Program.Folders.ProgramFile });
}

TEST_F(UpdateProcedureTest, InstallerChoiceOpensItsAddress)
{
    Publish({ FileEntry("/f/a", "x", "a.bin"), { "/Update/Setup-2.exe", "Setup.exe", {}, {}, "installer", "s", {}, {} } });
    Check();
    // Execute with the installer choice is checked with no wait, so it opens the address before
    // returning.
    Procedure->Execute(TUpdateChoice::Installer);
    // The address is the installer entry's path resolved against the server.
    EXPECT_EQ(Record.Opened, QStringList { QString::fromUtf8(Nginx.Url("/Update/Setup-2.exe")) });
    EXPECT_EQ(Record.Closed, TUpdateClose::No);

    Publish({ FileEntry("/f/a", "x", "a.bin") });
    Check();
    Record.Opened.clear();
    Procedure->Execute(TUpdateChoice::Installer);
    // Without an installer entry, the procedure falls back to a fixed setup path on the same
    // server.
    EXPECT_EQ(Record.Opened, QStringList { QString::fromUtf8(Nginx.Url("/Update/QuarvelSetup.exe")) });
}

TEST(UpdateDownloadTask, RefusesToGoOnFromHttpsToHttp)
{
    // Arguments are (from, to): only https to http is refused, and the last case shows the scheme
    // is compared without regard to case.
    EXPECT_TRUE(TUpdateDownloadTask::SchemeAllowed("https://a/x", "https://b/y"));
    EXPECT_TRUE(TUpdateDownloadTask::SchemeAllowed("http://a/x", "https://a/x"));
    EXPECT_TRUE(TUpdateDownloadTask::SchemeAllowed("http://a/x", "http://b/x"));
    EXPECT_FALSE(TUpdateDownloadTask::SchemeAllowed("HTTPS://a/x", "http://a/x"));

    // The task stops before it asks the unverified address for anything.
    TResourceManager resourceManager;
    ASSERT_NE(TTaskMgr::Create(), nullptr);
    std::atomic<int> requests { 0 };
    TTestHttpServer server([&](const THttpRequest &) {
        ++requests;
        return HttpAnswer("200 OK", "data");
    });
    QObject owner;
    std::optional<QByteArray> failure;
    // The starting address is https on an unused port; only `URL`, set next, points at the real
    // server.
    auto *task = new TUpdateDownloadTask("https://127.0.0.1:1/update", &owner);
    task->URL = server.Url("/update"); // as a redirect leaves it
    task->OnFailure = [&](TDownloadTaskWI *t) { failure = t->ResultText; };
    // Success writes a value the expected text never equals, so an unwanted success fails the
    // check below.
    task->OnSuccess = [&](TDownloadTaskWI *) { failure = "succeeded"; };
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return failure.has_value(); }, 10000));
    EXPECT_EQ(*failure, "3xx: redirect from https to http refused");
    // No request reached the server: the scheme is checked before connecting.
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(TTaskMgr::Shutdown(5000));
}
