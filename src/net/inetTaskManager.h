#pragma once

// The task manager: one process-wide thread that owns every started task, keeps
// a pool of worker threads at the wanted size, hands ready tasks to idle
// workers by priority with a random tie-break, gives up on runs that overrun
// their time limit, and runs finished tasks' completion code on the interface
// thread. It takes part in the ordered shutdown: asked to finish, it stops
// handing out tasks, waits for the running ones (for a limited time) and ends.
//
// Threads are never killed here. A run that overruns its Timeout is given up:
// its worker is asked to stop, the task is asked to interrupt itself, the slot
// gets a fresh worker and the task goes back to tsReady (OnTimeout runs). The
// task is not handed out again before the old worker has left Execute, and that
// worker never touches it again, so a task never runs on two threads at once.

#include "app/ResMgr.h"
#include "net/inetTaskMgrTypes.h"
#include "platform/Threads.h"

#include <QList>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

class TTaskMgr final : public Platform::TThread
{
public:
    static constexpr int AfterExecInterval = 50; // ms between two completion passes
    static constexpr int NewWorkerSeconds = 10;  // how long a new worker may take to start
    static constexpr int RetireWaitMs = 1000;    // wait for a retired idle worker to end
    static constexpr int FinalizeWaitMs = 61000; // wait for running tasks at the shutdown
    static constexpr int EndWaitMs = 1000;       // wait for running tasks when the thread ends

    // Creates the single manager (on the interface thread) and starts its
    // thread; a second one is an error. It frees itself when its thread ends.
    static TTaskMgr *Create();
    // Process end: sets the stopping mode, asks the thread to stop and waits up
    // to timeoutMs for it to end (serving synchronized calls meanwhile). True
    // when no manager thread is left.
    static bool Shutdown(int timeoutMs);

    void AddTask(TBasicTask *task);
    void RemoveTask(TBasicTask *task);
    // Moves the deadline of every slot running the task to now + its Timeout.
    void KeepAlive(TBasicTask *task);
    // Makes every task of the owner inactive; queued ones are freed at once.
    void CancelTasksOf(QObject *owner);
    // The resource manager's finalization request (interface thread).
    void OnFinalizationRequest();

    void SetMaxThreads(int value) { FMaxThreads.store(value, std::memory_order_release); }
    int MaxThreads() const { return FMaxThreads.load(std::memory_order_acquire); }
    TTaskMgrMode Mode() const { return TTaskMgrMode(FMode.load(std::memory_order_acquire)); }
    bool FinalizeDone() const { return FFinalizeDone.load(std::memory_order_acquire); }
    // Busy workers found by the last pass.
    int BusyCount() const { return FBusyCount.load(std::memory_order_acquire); }
    // Slots that have a worker.
    int WorkerCount() const;
    int TaskCount() const;
    bool HasTask(const TBasicTask *task) const;

    // The tie-break's generator is seeded at creation; tests fix the seed.
    void SetRandomSeed(quint32 seed);
    // Tests shorten the wait for running tasks at the shutdown.
    void SetFinalizeWaitMs(int ms) { FFinalizeWaitMs.store(ms, std::memory_order_release); }
    // Tests move the clock of the runs' deadlines forward instead of waiting
    // out a task's Timeout (the program never does).
    void SkipDeadlineClock(std::chrono::milliseconds by);

    // The choice among the eligible tasks (Active, tsReady, not still inside a
    // given-up run, CanStart): the best non-zero priority P with its N tasks,
    // interleaved with the first N ordinary tasks (all of them when N is 0);
    // pick(count) returns an index below count. Nullptr when none is eligible.
    static TBasicTask *ChooseTask(const TTaskList &tasks, const std::function<qsizetype(qsizetype)> &pick);

    // For the tasks themselves: they may outlive the manager.
    static bool AddToManager(TBasicTask *task);
    static void ForgetTask(TBasicTask *task);
    static void KeepAliveTask(TBasicTask *task);

protected:
    void Execute() override;

private:
    friend TTaskMgr *TaskMgr();

    TTaskMgr();
    ~TTaskMgr() override;

    // Guards the instance, Tasks, the worker slots and the hand-over; it outlives
    // the manager, since tasks may go after it.
    static std::recursive_mutex &TasksLock();

    void Pass();
    void MaintainPool();
    void ReplaceWorker(TWorkerSlot &slot);
    void GiveUp(TWorkerSlot &slot);
    // Assigns tasks to idle workers; the number handed out.
    int AssignTasks();
    void HandOver(TWorkerSlot &slot, TBasicTask *task);
    void CompletionPass();
    void Finalization(bool taskRunning);
    void EndOfLoop();
    // Frees the task and takes it out of Tasks.
    void FreeTask(TBasicTask *task);

    // The clock the runs' deadlines are kept by.
    TTaskClock::time_point DeadlineClock() const;
    TTaskClock::time_point DeadlineAfter(int seconds) const;
    bool IsIdle(const TWorkerSlot &slot) const;
    bool IsDead(const TWorkerSlot &slot) const;
    bool IsTimedOut(const TWorkerSlot &slot, TTaskClock::time_point now) const;

    TResourceControllerRef FFinalizeNotifier;
    TResourceControllerRef FThreadWaiter;
    TTaskList FTasks;
    std::vector<TWorkerSlot> FWorkers;
    TTaskList FAfterExecList; // the tasks whose completion code runs in this pass
    int FSleepMs = 1;
    std::atomic<qint64> FFinalizeStarted { 0 }; // ms of TTaskClock
    TTaskClock::time_point FLastAfterExec;
    std::atomic<int> FMaxThreads { 1 };
    std::atomic<quint8> FMode { tmRunning };
    std::atomic<int> FBusyCount { 0 };
    std::atomic<bool> FFinalizeDone { false };
    std::atomic<int> FFinalizeWaitMs { FinalizeWaitMs };
    std::atomic<qint64> FClockSkipMs { 0 };
    bool FAssigned = false; // the last pass handed out a task
    std::mt19937 FRandom;
};

// The single manager; nullptr before it was created and once it has ended.
TTaskMgr *TaskMgr();
