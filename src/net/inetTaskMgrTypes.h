#pragma once

// The types the task manager shares with its tasks and workers: the task
// states, the manager's modes and the hand-over point between the manager and
// one worker.

#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Platform {
class TThreadHandle;
}

class TBasicTask;
class TTaskThread;

enum TTaskState : quint8 {
    tsNew = 0,       // created, not yet given to the manager
    tsReady = 1,     // waiting to be run
    tsRunning = 2,   // assigned to a worker
    tsExecuted = 3,  // Execute returned without an end state: runs again
    tsCompleted = 4, // ended with success
    tsFailed = 5,    // ended with failure
    tsDead = 6,      // its completion code has run; the manager frees it
};

enum TTaskMgrMode : quint8 {
    tmRunning = 0,
    tmStopping = 2,
    tmFinalizing = 4,
};

using TTaskList = QList<TBasicTask *>;
using TTaskClock = std::chrono::steady_clock;

// What the manager and one worker share. It outlives the worker object (which
// frees itself when its thread ends), so the manager never touches a freed
// worker. The event is manual-reset: set means a task was handed over and the
// worker has not come back for the next one yet.
class TTaskWorkerLink
{
public:
    // Created set, as the worker resets it on its first round.
    TTaskWorkerLink() = default;

    void SetEvent();
    void ResetEvent();
    bool EventIsSet() const;
    // Waits up to ms for the event or a stop request; true when the event is set.
    bool WaitEvent(int ms);

    // Asks the worker to end; wakes it.
    void RequestStop();
    bool StopRequested() const { return FStop.load(std::memory_order_acquire); }

    // The task handed over and not yet given back: the worker takes it and
    // gives it back under Lock, and the manager takes it away (a timed-out run)
    // under Lock too, so exactly one of them writes to the task afterwards.
    std::mutex Lock;
    TBasicTask *Task = nullptr;
    quint64 Serial = 0; // which run of the task this hand-over is

private:
    mutable std::mutex FEventMutex;
    std::condition_variable FWake;
    bool FEvent = true;
    std::atomic<bool> FStop { false };
};

// One worker place of the pool (a plain record owned by the manager thread).
struct TWorkerSlot
{
    std::shared_ptr<TTaskWorkerLink> Link; // the slot's event; none for a free slot
    TTaskThread *Thread = nullptr;         // identity only: the worker may be gone
    std::shared_ptr<const Platform::TThreadHandle> Handle;
    TBasicTask *Task = nullptr; // the task last given to it
    TTaskClock::time_point Deadline;
};
