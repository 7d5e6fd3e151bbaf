/*
 * Tests the task manager: tasks queueing, running on worker threads, running again until they
 * choose an end state, timing out, being cancelled and being freed. It also covers completion code
 * running on the interface thread at a limited rate, ChooseTask sharing choices by priority, and
 * finalization or closing the main window waiting for running runs. TTestTask records each step in
 * a TTaskLog that outlives it, because the manager frees tasks. A TGate holds a run inside
 * Execute, or keeps CanStart false, until the test opens it. TearDown shuts the manager down and
 * then opens both gates so that no held run stays blocked.
 */
#include "app/Exceptions.h"
#include "app/ResMgr.h"
#include "app/ResMgrMainForm.h"
#include "net/ThreadToInterfaceComm.h"
#include "net/WIDLCommunication.h"
#include "net/inetTaskManager.h"
#include "net/inetTasks.h"
#include "platform/Threads.h"
#include "support/EventWait.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

// A gate that test tasks wait at until the test opens it.
class TGate
{
public:
    // FOpen is set under the lock, then every waiter is woken. A later Wait sees FOpen and returns
    // at once.
    void Open()
    {
        {
            std::lock_guard lock(FMutex);
            FOpen = true;
        }
        FChanged.notify_all();
    }
    // Waits for the gate (bounded, so that a failing test cannot hang); true when open.
    bool Wait(int ms = 10000)
    {
        std::unique_lock lock(FMutex);
        // Wait(0) only reads the state without blocking, which CanStart relies on.
        return FChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FOpen; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FOpen = false;
};

// A number of its own for every thread (system thread ids are reused).
int ThreadNumber()
{
    static std::atomic<int> counter { 0 };
    // A thread_local initializer runs once per thread: the first thread to call gets 1, the next
    // gets 2, and so on.
    thread_local const int number = ++counter;
    return number;
}

// What a test task did, kept apart from it because the manager frees the task.
struct TTaskLog
{
    std::atomic<int> Runs { 0 };
    // Runs currently before the gate release in Execute. MostInside keeps the highest count seen,
    // so a value of 1 proves no two runs overlapped.
    std::atomic<int> Inside { 0 };
    std::atomic<int> MostInside { 0 };
    std::atomic<int> Completions { 0 };
    std::atomic<int> Timeouts { 0 };
    std::atomic<int> Interrupts { 0 };
    std::atomic<int> Failures { 0 };
    std::atomic<bool> Freed { false };
    std::atomic<bool> CompletionOnInterfaceThread { false };
    // Set when a run leaves the gate after the task's destructor has run; every test expects it to
    // stay false.
    std::atomic<bool> UsedAfterFree { false };
    std::mutex Mutex;
    std::set<int> RunThreads; // ThreadNumber of every run
    // Time of the latest AfterExecute, compared between two tasks by the interval test.
    std::chrono::steady_clock::time_point CompletedAt;
};

// A task whose run number EndRun chooses EndState (the runs before it end
// without an end state); a run may wait at a gate and may raise.
class TTestTask : public TBasicTask
{
public:
    TTestTask(TTaskLog &log, QObject *owner = nullptr)
        : TBasicTask(owner)
        , Log(log)
    { }
    ~TTestTask() override { Log.Freed = true; }

    // Runs before EndRun set no state, so the manager runs the task again. With EndRun 3, only the
    // third run sets EndState.
    int EndRun = 1;
    TTaskState EndState = tsCompleted;
    // Zero never matches, because run numbers count from 1.
    int RaiseOnRun = 0;
    TGate *Gate = nullptr;  // the runs up to GateRuns wait here
    int GateRuns = 1;
    TGate *StartGate = nullptr; // CanStart is false until it opens
    std::function<void()> OnAfterExecute;

    void Execute() override
    {
        // Counted first, so a run that raises or waits is still counted.
        const int run = ++Log.Runs;
        const int inside = ++Log.Inside;
        int most = Log.MostInside;
        // A lock-free maximum: compare_exchange_weak reloads most when it fails, and the loop
        // stops once MostInside is at least inside. Example: most 1 and inside 2 make MostInside
        // 2.
        while (inside > most && !Log.MostInside.compare_exchange_weak(most, inside)) { }
        {
            std::lock_guard lock(Log.Mutex);
            Log.RunThreads.insert(ThreadNumber());
        }
        // Only the first GateRuns runs wait here, so a later run can pass through and finish.
        if (Gate && run <= GateRuns) {
            Gate->Wait();
            // Given up meanwhile: this write is ignored and the task must still exist.
            if (Log.Freed)
                Log.UsedAfterFree = true;
        }
        --Log.Inside;
        // The raise comes after Inside is decremented, so the count stays balanced when a run
        // fails.
        if (run == RaiseOnRun)
            throw std::runtime_error("run failed");
        if (run == EndRun)
            SetState(EndState);
    }
    void AfterExecute() override
    {
        // Overwritten at each completion; the tests read it after a task's only completion.
        Log.CompletionOnInterfaceThread = Platform::TThread::IsInterfaceThread();
        {
            std::lock_guard lock(Log.Mutex);
            Log.CompletedAt = std::chrono::steady_clock::now();
        }
        ++Log.Completions;
        if (OnAfterExecute)
            OnAfterExecute();
        // The base AfterExecute runs last, after the log update and the hook; a throwing hook
        // skips it.
        TBasicTask::AfterExecute();
    }
    bool CanStart() override
    {
        // The base check still runs even though the gate decides the result.
        TBasicTask::CanStart();
        return !StartGate || StartGate->Wait(0);
    }
    // These overrides only count their calls, so the tests can see how often the manager made
    // them.
    void OnTimeout() override { ++Log.Timeouts; }
    void OnFailed() override { ++Log.Failures; }
    void Interrupt() override { ++Log.Interrupts; }

    TTaskLog &Log;
};

class TaskMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Manager = TTaskMgr::Create();
        // A fixed seed makes the manager's random choices repeat from run to run.
        Manager->SetRandomSeed(1);
    }
    void TearDown() override
    {
        EXPECT_TRUE(TTaskMgr::Shutdown(5000));
        EXPECT_EQ(TaskMgr(), nullptr);
        // Gates open after shutdown, releasing any run still held so its thread can end.
        for (TGate *gate : { &Gate, &StartGate })
            gate->Open();
    }

    // Made with new because the manager frees a task once it has started it.
    TTestTask *NewTask(TTaskLog &log, QObject *owner = nullptr) { return new TTestTask(log, owner); }

    TResourceManager ResourceManager;
    TTaskMgr *Manager = nullptr;
    TGate Gate;
    TGate StartGate;
    QObject Owner;
};

} // namespace

TEST_F(TaskMgrTest, ATaskRunsAgainUntilItChoosesAnEndState)
{
    // Both end states are tried; tsFailed additionally calls OnFailed once.
    for (const TTaskState end : { tsCompleted, tsFailed }) {
        TTaskLog log;
        TTestTask *task = NewTask(log);
        task->EndRun = 3;
        task->EndState = end;
        ASSERT_TRUE(task->Start());
        EXPECT_EQ(task->QueuedAt.isValid(), true);
        ASSERT_TRUE(WaitUntil([&] { return log.Freed.load(); }));
        // Three runs but one completion: AfterExecute waits for the end state and then runs on the
        // interface thread.
        EXPECT_EQ(log.Runs, 3);
        EXPECT_EQ(log.Completions, 1);
        EXPECT_TRUE(log.CompletionOnInterfaceThread);
        EXPECT_EQ(log.Failures, end == tsFailed ? 1 : 0);
    }
}

TEST_F(TaskMgrTest, ARunThatRaisesEndsItsWorkerAndTheTaskRunsAgainOnANewOne)
{
    TTaskLog log;
    TTestTask *task = NewTask(log);
    task->RaiseOnRun = 1;
    task->EndRun = 2;
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return log.Freed.load(); }));
    EXPECT_EQ(log.Runs, 2);
    // The raising run ends its worker, so the second run gets a thread with a new ThreadNumber.
    EXPECT_EQ(log.RunThreads.size(), 2u);
    EXPECT_EQ(log.Completions, 1);
}

TEST_F(TaskMgrTest, StartOnlyFromNewAndNotWithoutAManager)
{
    TTaskLog log;
    TTestTask *task = NewTask(log);
    task->Gate = &Gate;
    ASSERT_TRUE(task->Start());
    // Only a task still in tsNew can start, so a second Start fails.
    EXPECT_FALSE(task->Start());
    EXPECT_EQ(Manager->TaskCount(), 1);
    Gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return log.Freed.load(); }));

    // With no manager, Start refuses and the stack task stays in tsNew, owned by its creator.
    ASSERT_TRUE(TTaskMgr::Shutdown(5000));
    TTaskLog late;
    TTestTask orphan(late);
    EXPECT_FALSE(orphan.Start()); // the creator keeps it
    EXPECT_EQ(orphan.State(), tsNew);
}

// Completion code runs at most once per 50 ms, and a task's SleepAfter
// lengthens the pause before the next: the second task, started by the first
// one's completion code, completes no earlier than that.
TEST_F(TaskMgrTest, CompletionPassesKeepTheirIntervalAndSleepAfter)
{
    for (const int sleepAfter : { 0, 400 }) {
        TTaskLog firstLog;
        TTaskLog secondLog;
        TTestTask *first = NewTask(firstLog);
        first->SleepAfter = sleepAfter;
        // The second task starts from inside the first task's completion code, so its completion
        // must wait for a later pass.
        first->OnAfterExecute = [&] { NewTask(secondLog)->Start(); };
        ASSERT_TRUE(first->Start());
        ASSERT_TRUE(WaitUntil([&] { return secondLog.Freed.load(); }));
        // With SleepAfter 400, the gap must be at least max(400, AfterExecInterval). With 0, the
        // gap must be at least the interval alone.
        EXPECT_GE(secondLog.CompletedAt - firstLog.CompletedAt,
            std::chrono::milliseconds(std::max(sleepAfter, TTaskMgr::AfterExecInterval)));
    }
}

TEST_F(TaskMgrTest, FailingCompletionCodeEndsItsTaskAndOthersGoOn)
{
    TTaskLog failingLog;
    TTaskLog otherLog;
    TTestTask *failing = NewTask(failingLog);
    // The throwing hook skips the base AfterExecute. The task still ends and is freed, and
    // Completions 1 shows its completion code is not run again.
    failing->OnAfterExecute = [] { throw std::runtime_error("handler failed"); };
    ASSERT_TRUE(failing->Start());
    ASSERT_TRUE(NewTask(otherLog)->Start());
    ASSERT_TRUE(WaitUntil([&] { return failingLog.Freed && otherLog.Freed; }));
    EXPECT_EQ(failingLog.Completions, 1); // run once, not at every pass
    EXPECT_EQ(otherLog.Completions, 1);
}

// The worker of an overrunning run is given up, not killed: the task may not run
// anywhere else before that run has left Execute.
TEST_F(TaskMgrTest, AnOverrunningRunIsGivenUpAndTheTaskNeverRunsOnTwoThreads)
{
    TTaskLog log;
    TTestTask *task = NewTask(log);
    // Timeout 1 lets the manager give up the first run quickly, while the gate keeps that run
    // inside Execute.
    task->Timeout = 1;
    task->Gate = &Gate; // the first run ignores the interruption until the gate opens
    task->EndRun = 1;   // its end state is ignored: the manager gave up on it
    task->EndState = tsFailed;
    ASSERT_TRUE(task->Start());
    // One timeout brings one Interrupt and puts the task back to tsReady, while its old worker is
    // still held.
    ASSERT_TRUE(WaitUntil([&] { return log.Timeouts.load() == 1; }));
    EXPECT_EQ(log.Interrupts, 1);
    EXPECT_EQ(task->State(), tsReady);
    EXPECT_EQ(Manager->WorkerCount(), 1); // a fresh worker in the slot
    PumpFor(300);
    // While run 1 is held, no other worker may take the task, so Runs stays 1.
    EXPECT_EQ(log.Runs, 1);
    EXPECT_EQ(task->State(), tsReady);

    // Set before the gate opens, so the held run 1 no longer matches EndRun and sets nothing; run
    // 2 completes.
    task->EndRun = 2;
    task->EndState = tsCompleted;
    Gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return log.Freed.load(); }));
    EXPECT_EQ(log.Runs, 2);
    // MostInside 1 shows run 2 began only after run 1 had passed its gate.
    EXPECT_EQ(log.MostInside, 1);
    EXPECT_EQ(log.RunThreads.size(), 2u);
    EXPECT_EQ(log.Failures, 0);
    EXPECT_EQ(log.Completions, 1);
    EXPECT_FALSE(log.UsedAfterFree);
}

TEST_F(TaskMgrTest, KeepAliveHoldsOffTheTimeout)
{
    struct TKeepAliveTask : TTestTask
    {
        using TTestTask::TTestTask;
        void Execute() override
        {
            // Fifteen sleeps of 100 ms take 1.5 s; the KeepAlive after each one holds off the
            // timeout, so Timeouts stays 0.
            for (int i = 0; i < 15; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                KeepAlive();
            }
            SetState(tsCompleted);
        }
    };
    TTaskLog log;
    auto *task = new TKeepAliveTask(log);
    task->Timeout = 1;
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return log.Freed.load(); }));
    EXPECT_EQ(log.Timeouts, 0);
}

TEST_F(TaskMgrTest, LoweringMaxThreadsRetiresIdleWorkersOnly)
{
    Manager->SetMaxThreads(10);
    TTaskLog logs[3];
    for (TTaskLog &log : logs) {
        TTestTask *task = NewTask(log);
        task->Gate = &Gate;
        ASSERT_TRUE(task->Start());
    }
    // The pool grows to ten workers, with three of them busy at the gate.
    ASSERT_TRUE(WaitUntil([&] { return Manager->WorkerCount() == 10 && Manager->BusyCount() == 3; }));
    // Lowering the limit to 1 retires the seven idle workers now. The three busy ones stay until
    // their tasks finish, and then one remains.
    Manager->SetMaxThreads(1);
    ASSERT_TRUE(WaitUntil([&] { return Manager->WorkerCount() == 3; }));
    PumpFor(200);
    EXPECT_EQ(Manager->WorkerCount(), 3); // the busy ones finish their tasks first
    for (TTaskLog &log : logs)
        EXPECT_EQ(log.Inside, 1);
    Gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return Manager->WorkerCount() == 1; }));
    for (TTaskLog &log : logs) {
        EXPECT_TRUE(WaitUntil([&] { return log.Freed.load(); }));
        EXPECT_EQ(log.Completions, 1);
    }
}

TEST_F(TaskMgrTest, CancellingQueuedRunningAndFailedTasks)
{
    TTaskLog running;
    TTaskLog failing;
    TTaskLog queued;
    TTaskLog other;
    TTestTask *runningTask = NewTask(running, &Owner);
    runningTask->Gate = &Gate;
    TTestTask *failingTask = NewTask(failing, &Owner);
    failingTask->Gate = &Gate;
    failingTask->EndState = tsFailed;
    // Two workers let the two gated tasks take both slots. The StartGate keeps the next two tasks
    // queued.
    Manager->SetMaxThreads(2);
    ASSERT_TRUE(runningTask->Start());
    ASSERT_TRUE(failingTask->Start());
    ASSERT_TRUE(WaitUntil([&] { return running.Inside == 1 && failing.Inside == 1; }));
    TTestTask *queuedTask = NewTask(queued, &Owner);
    queuedTask->StartGate = &StartGate;
    ASSERT_TRUE(queuedTask->Start());
    TTestTask *otherTask = NewTask(other);
    otherTask->StartGate = &StartGate;
    ASSERT_TRUE(otherTask->Start());

    // Owner's queued task is freed at once. TaskCount 3 counts the running, failing and other
    // tasks, which stay until their runs end.
    Manager->CancelTasksOf(&Owner);
    EXPECT_TRUE(queued.Freed); // a queued task goes at once
    EXPECT_FALSE(running.Freed);
    EXPECT_EQ(Manager->TaskCount(), 3);

    Gate.Open();
    StartGate.Open();
    ASSERT_TRUE(WaitUntil([&] { return running.Freed && other.Freed; }));
    EXPECT_EQ(running.Completions, 0); // dropped without its completion code
    EXPECT_EQ(other.Completions, 1);
    // A cancelled task that failed stays until the manager ends.
    PumpFor(200);
    EXPECT_FALSE(failing.Freed);
    // A cancelled task that ends failed stays in the manager, without completion code, until
    // Shutdown frees it.
    EXPECT_TRUE(Manager->HasTask(failingTask));
    EXPECT_EQ(failing.Completions, 0);
    ASSERT_TRUE(TTaskMgr::Shutdown(5000));
    EXPECT_TRUE(failing.Freed);
}

TEST_F(TaskMgrTest, TheFinalizationRequestWaitsForRunningTasksThenEndsTheManager)
{
    TTaskLog log;
    TTestTask *task = NewTask(log);
    task->Gate = &Gate;
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return log.Inside == 1; }));
    TTaskLog queuedLog;
    TTestTask *queued = NewTask(queuedLog);
    queued->StartGate = &StartGate;
    ASSERT_TRUE(queued->Start());

    // Finalize switches the manager to tmFinalizing, frees the waiting task, and waits for the
    // running one.
    ResourceManager.Finalize();
    EXPECT_EQ(Manager->Mode(), tmFinalizing);
    ASSERT_TRUE(WaitUntil([&] { return queuedLog.Freed.load(); })); // nothing waiting is kept
    PumpFor(200);
    EXPECT_FALSE(Manager->FinalizeDone());
    EXPECT_EQ(ResourceManager.ControllerCount(), 3); // notifier, manager and worker waiters

    Gate.Open();
    // Once the gated run ends, the manager frees its task and then itself, and CanClose becomes
    // true.
    ASSERT_TRUE(WaitUntil([&] { return ResourceManager.CanClose(); }));
    EXPECT_EQ(TaskMgr(), nullptr);
    EXPECT_TRUE(log.Freed);
    EXPECT_EQ(log.Completions, 0); // made inactive: no completion code any more
}

TEST_F(TaskMgrTest, TheFinalizationWaitIsLimitedAndAStuckRunKeepsItsTask)
{
    // Finalization then waits at most 200 ms for running runs.
    Manager->SetFinalizeWaitMs(200);
    TTaskLog log;
    TTestTask *task = NewTask(log);
    task->Gate = &Gate; // ignores the interruption
    task->EndState = tsFailed;
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return log.Inside == 1; }));
    ResourceManager.Finalize();
    // Shutdown returns while the run is still held, and the task is not freed while it is inside
    // Execute.
    ASSERT_TRUE(TTaskMgr::Shutdown(5000));
    EXPECT_EQ(TaskMgr(), nullptr);
    EXPECT_FALSE(log.Freed); // not freed under its run
    EXPECT_GE(log.Interrupts, 1);
    Gate.Open();
    // The worker's waiter goes with the worker: then the task is ours to free.
    ASSERT_TRUE(WaitUntil([this] { return ResourceManager.ControllerCount() == 0; }));
    EXPECT_FALSE(log.UsedAfterFree);
    EXPECT_EQ(log.Failures, 0); // its late end state was ignored
    // With the worker's waiter gone, the manager no longer holds the task, so the test deletes it.
    delete task;
}

TEST_F(TaskMgrTest, ASecondManagerIsAnError)
{
    // Only one manager may exist: Create throws, and the first manager stays the global one.
    EXPECT_THROW(TTaskMgr::Create(), Exception);
    EXPECT_EQ(TaskMgr(), Manager);
}

// ---- the choice

namespace {

struct TChoiceCase
{
    const char *Name;
    std::vector<int> Priorities; // one ready task each, in list order
    std::vector<double> Shares;  // the expected share of each
};

// Makes gtest name a parameter by its case name.
void PrintTo(const TChoiceCase &c, std::ostream *out)
{
    *out << c.Name;
}

class TaskChoiceTest : public testing::TestWithParam<TChoiceCase>
{ };

} // namespace

TEST_P(TaskChoiceTest, SharesWithAFixedSeed)
{
    const TChoiceCase &c = GetParam();
    std::vector<TTaskLog> logs(c.Priorities.size());
    std::vector<std::unique_ptr<TTestTask>> tasks;
    TTaskList list;
    for (size_t i = 0; i < c.Priorities.size(); ++i) {
        tasks.push_back(std::make_unique<TTestTask>(logs[i]));
        tasks.back()->Priority = c.Priorities[i];
        tasks.back()->SetState(tsReady);
        // Each task is made ready with its priority. The list order is the order of Priorities,
        // which Shares follows.
        list.append(tasks.back().get());
    }
    // A generator seeded with 1 feeds pick, so ChooseTask's draws repeat from run to run.
    std::mt19937 random(1);
    const auto pick = [&random](qsizetype count) {
        return std::uniform_int_distribution<qsizetype>(0, count - 1)(random);
    };
    constexpr int Trials = 20000;
    std::vector<int> chosen(list.size(), 0);
    for (int i = 0; i < Trials; ++i)
        ++chosen[list.indexOf(TTaskMgr::ChooseTask(list, pick))];
    for (size_t i = 0; i < chosen.size(); ++i)
        EXPECT_NEAR(double(chosen[i]) / Trials, c.Shares[i], 0.02) << "task " << i;
}

INSTANTIATE_TEST_SUITE_P(TaskMgr, TaskChoiceTest,
    testing::Values(TChoiceCase { "RankedAgainstTheFirstOrdinary", { 0, 5, 0, 0 }, { 0.5, 0.5, 0, 0 } },
        TChoiceCase { "OrdinaryOnly", { 0, 0, 0 }, { 1.0 / 3, 1.0 / 3, 1.0 / 3 } },
        TChoiceCase { "TheSmallestPriorityWins", { 5, -2147483647, 0 }, { 0, 0.5, 0.5 } },
        TChoiceCase { "TwoRankedTakeTwoOrdinary", { 3, 0, 3, 0, 0 }, { 0.25, 0.25, 0.25, 0.25, 0 } }),
    [](const testing::TestParamInfo<TChoiceCase> &info) { return info.param.Name; });

TEST(TaskMgrChoice, OnlyEligibleTasksAreChosen)
{
    TTaskLog logs[4];
    // Stack tasks that are never started, so the test owns them.
    TTestTask inactive(logs[0]), running(logs[1]), waiting(logs[2]), ready(logs[3]);
    TGate closed;
    inactive.SetState(tsReady);
    inactive.SetActive(false);
    running.SetState(tsRunning);
    waiting.SetState(tsReady);
    waiting.StartGate = &closed;
    ready.SetState(tsReady);
    // pick always returns 0, so ChooseTask takes the first eligible task in list order.
    const auto first = [](qsizetype) { return qsizetype(0); };
    // The inactive, running and gated tasks are passed over, and ready is chosen.
    EXPECT_EQ(TTaskMgr::ChooseTask({ &inactive, &running, &waiting, &ready }, first), &ready);
    // Even though its closed gate kept it out, the waiting task now has its first-ready time
    // recorded.
    EXPECT_TRUE(waiting.FirstReadyAt.isValid());
    // With no eligible task, ChooseTask returns null.
    EXPECT_EQ(TTaskMgr::ChooseTask({ &inactive, &running, &waiting }, first), nullptr);
}

// ---- the ordered shutdown with the main window

namespace {

class TaskMgrShutdownTest : public TaskMgrTest
{
protected:
    void SetUp() override
    {
        TaskMgrTest::SetUp();
        // Registers the ITC and IPC managers and shows the main form. Quitting on the last closed
        // window is turned off, so hiding the form does not end the application.
        RegisterManager(TITCManager::Class());
        RegisterManager(TWIIPCManager::Class());
        QApplication::setQuitOnLastWindowClosed(false);
        Form.setWindowTitle(QStringLiteral("Quarvel"));
        Form.show();
    }
    void TearDown() override
    {
        TaskMgrTest::TearDown();
        // The communication managers are freed after the task manager has shut down.
        FreeManagers();
    }
    TResourceManagerMainForm Form;
};

} // namespace

TEST_F(TaskMgrShutdownTest, ClosingTheMainWindowWithoutARunningTask)
{
    // close() refuses at first and marks the title as finalizing; the form hides only once the
    // manager has ended.
    EXPECT_FALSE(Form.close());
    EXPECT_TRUE(Form.windowTitle().endsWith(TResourceManagerMainForm::FinalizingSuffix()));
    // The communication managers go at once, even though the form stays until finalization ends.
    EXPECT_EQ(TITCManager::Class().Instance, nullptr); // freed at once
    EXPECT_EQ(TWIIPCManager::Class().Instance, nullptr);
    ASSERT_TRUE(WaitUntil([this] { return !Form.isVisible(); }));
    EXPECT_EQ(TaskMgr(), nullptr);
}

TEST_F(TaskMgrShutdownTest, ClosingTheMainWindowWaitsForTheRunningTask)
{
    TTaskLog log;
    TTestTask *task = NewTask(log);
    task->Gate = &Gate;
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return log.Inside == 1; }));
    // With a run held, the form stays visible for the 300 ms below. It hides only after the gate
    // opens and the task is freed.
    EXPECT_FALSE(Form.close());
    PumpFor(300);
    EXPECT_TRUE(Form.isVisible());
    Gate.Open();
    ASSERT_TRUE(WaitUntil([this] { return !Form.isVisible(); }));
    EXPECT_TRUE(log.Freed);
    EXPECT_EQ(TaskMgr(), nullptr);
}
