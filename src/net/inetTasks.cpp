/*
 * Implements a task's states and run serials: each hand-over starts a run with a new serial, and
 * giving up a run raises the serial so writes from the old run are ignored. A thread-local record
 * set by RunExecute tells which task and serial the calling thread is running; WriteIgnored
 * compares it with FRunSerial under FRunLock. Start queues a new task with the manager, and the
 * destructor removes it from the manager if one exists.
 */
#include "net/inetTasks.h"

#include "net/inetTaskManager.h"
#include "platform/Threads.h"

namespace {

// The run the calling worker thread is inside, if any.
struct TCurrentRun
{
    const TBasicTask *Task = nullptr;
    quint64 Serial = 0;
};
// One record per thread; TRestore puts back the previous value, so nested runs on one thread
// restore the outer run's record.
thread_local TCurrentRun GCurrentRun;

} // namespace

TBasicTask::TBasicTask(QObject *owner)
    : Owner(owner)
{
    FActive.store(true, std::memory_order_release);
}

TBasicTask::~TBasicTask()
{
    TTaskMgr::ForgetTask(this);
}

bool TBasicTask::Start()
{
    if (State() != tsNew)
        return false;
    QueuedAt = QDateTime::currentDateTime();
    FState.store(tsReady, std::memory_order_release);
    // No manager to take the task: it goes back to tsNew and can be started later.
    if (TTaskMgr::AddToManager(this))
        return true;
    FState.store(tsNew, std::memory_order_release);
    return false;
}

void TBasicTask::KeepAlive()
{
    TTaskMgr::KeepAliveTask(this);
}

bool TBasicTask::WriteIgnored() const
{
    // Example: run 3 is given up and FRunSerial becomes 4, so the old worker's writes under serial
    // 3 are dropped; a thread that is not running this task, such as the manager's, always writes.
    return GCurrentRun.Task == this && GCurrentRun.Serial != FRunSerial;
}

void TBasicTask::SetState(TTaskState state)
{
    // The same state again is a no-op, so OnCompleted or OnFailed is not called twice for it.
    if (state == State())
        return;
    {
        std::lock_guard lock(FRunLock);
        if (WriteIgnored())
            return;
    }
    // The handlers run outside FRunLock.
    if (state == tsCompleted)
        OnCompleted();
    else if (state == tsFailed)
        OnFailed();
    // Checked again under the lock: the manager may have given up meanwhile.
    std::lock_guard lock(FRunLock);
    if (!WriteIgnored())
        FState.store(state, std::memory_order_release);
}

void TBasicTask::Execute()
{
    std::lock_guard lock(FRunLock);
    if (!WriteIgnored())
        FState.store(tsCompleted, std::memory_order_release);
}

void TBasicTask::AfterExecute()
{
    SetState(tsDead);
}

bool TBasicTask::IsFinished() const
{
    const TTaskState state = State();
    return state == tsCompleted || state == tsFailed;
}

bool TBasicTask::IsCompleted() const
{
    return State() == tsCompleted;
}

bool TBasicTask::CanStart()
{
    if (!FirstReadyAt.isValid())
        FirstReadyAt = QDateTime::currentDateTime();
    return true;
}

void TBasicTask::RunExecute(quint64 serial)
{
    struct TRestore
    {
        TCurrentRun Saved = GCurrentRun;
        ~TRestore() { GCurrentRun = Saved; }
    } restore;
    GCurrentRun = { this, serial };
    Execute();
}

quint64 TBasicTask::NewRun()
{
    std::lock_guard lock(FRunLock);
    FAbandonedRun.reset();
    return ++FRunSerial;
}

bool TBasicTask::GiveUpRun(std::shared_ptr<const Platform::TThreadHandle> handle)
{
    std::lock_guard lock(FRunLock);
    ++FRunSerial;
    FAbandonedRun = std::move(handle);
    Thread.store(nullptr, std::memory_order_release);
    // The serial is raised either way; the result says only whether the task was still running and
    // went back to tsReady.
    if (State() != tsRunning)
        return false;
    FState.store(tsReady, std::memory_order_release);
    return true;
}

bool TBasicTask::InAbandonedRun() const
{
    std::lock_guard lock(FRunLock);
    // True until the given-up worker's thread has finished.
    return FAbandonedRun && !FAbandonedRun->Finished();
}
