/*
 * Drives the main-form close sequence against a real manager. The form's own close query is asked
 * first. The first accepted close starts finalization, calls BeforeFinalize once and marks the
 * title, and the window then closes once posted events report everything released. A stubborn
 * subclass sets the close query's answer and counts BeforeFinalize calls, and Pump delivers events
 * a bounded number of times.
 */
#include "app/ResMgr.h"
#include "app/ResMgrMainForm.h"
#include "platform/Threads.h"
#include "support/TestThreads.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class TStubbornForm : public TResourceManagerMainForm
{
public:
    bool MayClose = false;
    int BeforeFinalizeCalls = 0;

protected:
    bool FormCloseQuery() override { return MayClose; }
    void BeforeFinalize() override { ++BeforeFinalizeCalls; }
};

class ResMgrMainFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Hiding the only window must not quit the application during the test.
        QApplication::setQuitOnLastWindowClosed(false);
        Form = std::make_unique<TStubbornForm>();
        Form->MayClose = true;
        Form->setWindowTitle(QStringLiteral("Quarvel"));
        Form->show();
    }
    void TearDown() override
    {
        // The form is destroyed before the manager it registered handlers with.
        Form.reset();
        Manager.reset();
    }

    // Delivers posted messages and queued calls until the window has closed
    // (or nothing is left to deliver); the count of passes is bounded.
    void Pump()
    {
        for (int i = 0; i < 10 && Form->isVisible(); ++i)
            QCoreApplication::processEvents();
    }

    // Member initialization runs before SetUp, so the manager exists before the form is built and
    // shown.
    std::unique_ptr<TResourceManager> Manager = std::make_unique<TResourceManager>();
    std::unique_ptr<TStubbornForm> Form;
};

} // namespace

TEST_F(ResMgrMainFormTest, WithNothingRegisteredTheWindowClosesAfterOneRound)
{
    EXPECT_FALSE(Form->close()); // the first request only starts the shutdown
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Quarvel (завершение работы программы)"));
    EXPECT_EQ(Form->BeforeFinalizeCalls, 1);
    EXPECT_TRUE(Manager->IsFinalizing());
    Pump();
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(ResMgrMainFormTest, WindowsOwnCloseQueryComesFirst)
{
    Form->MayClose = false;
    EXPECT_FALSE(Form->close());
    EXPECT_FALSE(Manager->IsFinalizing());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Quarvel"));
}

TEST_F(ResMgrMainFormTest, ThreadThatKeepsRunningHoldsTheWindowUntilASecondClose)
{
    TSleeper thread;
    thread.Start();
    auto waiter = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QStringLiteral("stuck"));
    EXPECT_FALSE(Form->close());
    Pump();
    Manager->TimerTimer();
    Pump();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Manager->IsWaiting());

    // A second close while still waiting drops the waiter and closes at once, without calling
    // BeforeFinalize again.
    EXPECT_TRUE(Form->close()); // the second request drops the waiter and closes
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(waiter.Alive());
    EXPECT_EQ(Form->BeforeFinalizeCalls, 1);
}

TEST_F(ResMgrMainFormTest, WindowClosesOnceTheLastThreadHasEnded)
{
    auto *thread = new TWatchedThread;
    const auto handle = thread->Handle();
    thread->Start();
    EXPECT_FALSE(Form->close());
    Pump();
    EXPECT_TRUE(Form->isVisible());
    Platform::TThread::StopAll(-1);
    ASSERT_TRUE(handle->Finished());
    Pump();
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(ResMgrMainFormTest, DestroyedWindowLeavesNoHandlers)
{
    Form.reset();
    Manager->Finalize();
    QCoreApplication::processEvents(); // would reach the freed window if its handlers were left
    EXPECT_TRUE(Manager->CanClose());
}
