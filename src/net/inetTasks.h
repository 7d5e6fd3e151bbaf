#pragma once

// The base of every task the task manager runs. A task is created on the
// interface thread, given to the manager with Start, run on a worker thread by
// Execute (again and again until it chooses an end state) and handed back to
// the interface thread, where AfterExecute runs its completion code. From Start
// on the manager owns it and frees it.

#include "net/inetTaskMgrTypes.h"

#include <QDateTime>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

class TBasicTask
{
public:
    explicit TBasicTask(QObject *owner);
    // Removes the task from the manager.
    virtual ~TBasicTask();
    TBasicTask(const TBasicTask &) = delete;
    TBasicTask &operator=(const TBasicTask &) = delete;

    TTaskState State() const { return TTaskState(FState.load(std::memory_order_acquire)); }
    bool Active() const { return FActive.load(std::memory_order_acquire); }

    // 0 = ordinary; any other value ranks the task, smaller first.
    std::atomic<int> Priority { 0 };
    // Seconds one run may take before the manager gives up on its worker.
    std::atomic<int> Timeout { 2147483647 };
    // Milliseconds added to the manager's next pause after the completion code.
    std::atomic<int> SleepAfter { 5 };
    // On whose behalf the task runs; CancelTasksOf drops all tasks of one owner.
    QObject *const Owner;
    // The worker running it, or none; identity only.
    std::atomic<TTaskThread *> Thread { nullptr };
    QDateTime QueuedAt;     // when Start handed it to the manager
    QDateTime FirstReadyAt; // the first time CanStart was asked; invalid until then

    // Only from tsNew: tsReady and handed to the manager. False (the task stays
    // tsNew and its creator keeps it) when there is no manager.
    bool Start();
    // Moves the deadline of the run in progress to now + Timeout; worker thread.
    void KeepAlive();
    // Nothing when unchanged; OnCompleted or OnFailed first for the end states.
    // A run the manager gave up on changes nothing any more.
    void SetState(TTaskState state);

    virtual void OnCompleted() { }
    virtual void OnFailed() { }
    virtual void SetActive(bool value) { FActive.store(value, std::memory_order_release); }
    // One run on a worker thread. The base class completes at once.
    virtual void Execute();
    // The completion code, on the interface thread. The base class ends the task.
    virtual void AfterExecute();
    bool IsFinished() const;
    bool IsCompleted() const;
    // The manager gave up on a run that overran Timeout; the task is tsReady
    // again. Called on the manager thread.
    virtual void OnTimeout() { }
    // Asked before every hand-out; the base class notes the first time.
    virtual bool CanStart();
    // The manager gave up on the run in progress and asks Execute to return
    // soon (a download aborts its request). Called on the manager thread while
    // Execute may still run.
    virtual void Interrupt() { }

private:
    friend class TTaskMgr;
    friend class TTaskThread;

    // Worker side: runs Execute as the run with this serial number.
    void RunExecute(quint64 serial);
    // Manager side, at a hand-over: the serial number of the new run.
    quint64 NewRun();
    // Manager side: the current run ends for the manager; its writes are ignored
    // from now on, and nothing is done with the task before handle has ended. A
    // task still tsRunning goes back to tsReady; true when it did.
    bool GiveUpRun(std::shared_ptr<const Platform::TThreadHandle> handle);
    // True while a run the manager gave up on is still inside Execute.
    bool InAbandonedRun() const;
    // Whether a write now comes from a run the manager gave up on; under FRunLock.
    bool WriteIgnored() const;

    std::atomic<quint8> FState { tsNew };
    std::atomic<bool> FActive { false };
    mutable std::mutex FRunLock; // guards the run serial and the abandoned run
    quint64 FRunSerial = 0;      // the run the manager counts on
    std::shared_ptr<const Platform::TThreadHandle> FAbandonedRun;
};
