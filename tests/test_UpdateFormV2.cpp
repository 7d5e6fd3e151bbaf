/*
 * Drives the updater window against a local test web server that serves an index of entries and
 * the files they name. SetUp swaps the form's message, question, browser and update-button hooks
 * for lambdas that record into the fixture's fields, so the tests read outcomes from them instead
 * of from dialogs. ShowAndCheck shows the window and waits until the installer choice is enabled,
 * which the tests take as the end of a check. A task manager and the managers are created for each
 * test and torn down in reverse order.
 */
#include "net/UpdateFormV2.h"
#include "app/ResMgr.h"
#include "net/WIDLCommunication.h"
#include "net/inetTaskManager.h"
#include "platform/WinInet.h"
#include "support/EventWait.h"
#include "support/TestHttpServer.h"
#include "support/TestNginx.h"
#include "support/UpdaterFixture.h"
#include "toolkit/DownloadList.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class UpdaterFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearProxyVariables();
        // The C locale is the default so that locale-dependent formatting comes out the same on
        // every host.
        QLocale::setDefault(QLocale::c());
        // The test is skipped rather than failed when the server is not up.
        if (!Nginx.Running())
            GTEST_SKIP() << "nginx did not start";
        // The task manager must exist before the form is built, and TearDown shuts it down.
        ASSERT_NE(TTaskMgr::Create(), nullptr);
        RegisterManager(TWIIPCManager::Class());
        Form = std::make_unique<TUpdaterForm>(Nginx.Url(""), Program.Folders);
        Form->ShowMessage = [this](const QString &text) { Messages.append(text); };
        // Every question is counted and answered "no". The first test waits for either a question
        // or a message after starting the update.
        Form->AskYesNo = [this](const QString &, const QString &) {
            ++Questions;
            return false;
        };
        Form->OpenURL = [this](const QString &url) {
            Opened.append(url);
            return true;
        };
        Form->ShowUpdateButton = [this](bool show) { UpdateButton = show; };
    }
    void TearDown() override
    {
        // The form goes first, then the task manager (given 5000 ms), then the managers: the
        // reverse of SetUp.
        Form.reset();
        // TaskMgr() can be null when SetUp skipped or failed before Create.
        if (TaskMgr()) {
            EXPECT_TRUE(TTaskMgr::Shutdown(5000));
        }
        FreeManagers();
    }
    // Shows the window and waits for the check's end.
    void ShowAndCheck()
    {
        // Clearing the list keeps texts from an earlier check from satisfying the next check's
        // assertions.
        Form->List->Clear();
        Form->show();
        ASSERT_TRUE(WaitUntil([this] { return Form->rbInstaller->isEnabled(); }, 20000));
    }

    TResourceManager ResourceManager;
    TTestNginx Nginx;
    TProgramFolders Program;
    std::unique_ptr<TUpdaterForm> Form;
    QStringList Messages, Opened;
    int Questions = 0;
    // This stays empty until the form calls the hook, so a check against true or false fails if
    // the hook was never called.
    std::optional<bool> UpdateButton;
};

} // namespace

TEST_F(UpdaterFormTest, ShowsTheCheckAndFetchesTheRecommendedChoice)
{
    EXPECT_EQ(TaskMgr()->MaxThreads(), TUpdateProcedure::MaxThreads);
    EXPECT_EQ(Form->windowTitle(), "Обновление");
    // File a is 200000 bytes so that its progress row can be matched as "200000 из 200000".
    const QByteArray a = PatternBody(200000), b = PatternBody(3000);
    // Only b is tagged "full,data-only". After the check, full is expected to be recommended and
    // data-only enabled.
    Nginx.AddFile(QStringLiteral("index.html"),
        ConfigText({ FileEntry("/f/a", a, "a.bin"), FileEntry("/f/b", b, "b.bin", "full,data-only") }));
    QDir().mkpath(Nginx.FilePath(QStringLiteral("f")));
    Nginx.AddFile(QStringLiteral("f/a"), a);
    Nginx.AddFile(QStringLiteral("f/b"), b);
    ShowAndCheck();
    EXPECT_TRUE(Form->rbFull->isChecked());
    EXPECT_TRUE(Form->rbFull->font().bold());
    EXPECT_FALSE(Form->rbDataOnly->font().bold());
    EXPECT_TRUE(Form->rbDataOnly->isEnabled());
    EXPECT_EQ(UpdateButton, true);
    EXPECT_TRUE(Form->List->Texts().contains("Обнаружено изменение файла \"a.bin\" (legend of a.bin)"));

    QTest::mouseClick(Form->BtnExec, Qt::LeftButton);
    // The wait ends on a question or a message, for at most 30 s. A message here means the update
    // failed, so it is printed.
    ASSERT_TRUE(WaitUntil([this] { return Questions == 1 || !Messages.isEmpty(); }, 30000));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_FALSE(Form->isVisible());
    // Each download has its row, with its address and its bytes.
    PumpFor(600);
    const QStringList texts = Form->List->Texts();
    EXPECT_EQ(texts.filter(QString::fromUtf8(Nginx.Url("/f/a"))).size(), 1) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("100 %: 200000 из 200000")).size(), 1) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains("Обновление завершено"));

    // Now nothing differs: nothing is recommended and the button goes.
    ShowAndCheck();
    EXPECT_TRUE(Form->rbNothing->isChecked());
    EXPECT_TRUE(Form->rbNothing->font().bold());
    EXPECT_FALSE(Form->rbFull->font().bold());
    EXPECT_EQ(UpdateButton, false);
    EXPECT_TRUE(Form->List->Texts().contains("Изменений не обнаружено. В обновлении нет необходимости."));

    // The installer: its address in the browser, and the window closes with "no".
    QTest::mouseClick(Form->rbInstaller, Qt::LeftButton);
    QTest::mouseClick(Form->BtnExec, Qt::LeftButton);
    // Only the installer's address is opened; nothing is downloaded for it.
    EXPECT_EQ(Opened, QStringList { QString::fromUtf8(Nginx.Url("/Update/QuarvelSetup.exe")) });
    EXPECT_EQ(Form->result(), TUpdaterForm::ResultNo);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(UpdaterFormTest, HidingCancelsTheTransfers)
{
    const QByteArray a = PatternBody(100);
    Nginx.AddFile(QStringLiteral("index.html"), ConfigText({ FileEntry("/f/a", a, "a.bin") }));
    ShowAndCheck();
    // The file never comes: the server has none. Closing stops the wait.
    QTest::mouseClick(Form->BtnExec, Qt::LeftButton);
    // While the absent file is awaited, the procedure reports utFull as its fetch mode.
    EXPECT_EQ(Form->Procedure().FetchMode(), int(utFull));
    QTest::mouseClick(Form->BtnClose, Qt::LeftButton);
    EXPECT_FALSE(Form->isVisible());
    // Closing sets the fetch mode back to zero.
    EXPECT_EQ(Form->Procedure().FetchMode(), 0);
    PumpFor(500);
    // The cancelled transfer must not surface as a message, even after pumping events for 500 ms.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}
