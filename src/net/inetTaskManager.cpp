/*
 * Runs one process-wide manager thread that owns started tasks, keeps a pool of worker slots at
 * MaxThreads, hands ready tasks to idle workers, gives up on runs past their deadline and runs
 * completion code on the interface thread through Synchronize. Each loop round sleeps and then
 * runs Pass, which maintains the pool, sweeps the task list by state, assigns tasks, runs a
 * completion pass and, when finalizing, reports to the resource manager. The static entry points
 * reach the instance only under TasksLock and do nothing once it is cleared, so tasks can outlive
 * the manager. EndOfLoop clears the instance, takes the runs away from the workers and frees every
 * task whose run has ended.
 */
#include "net/inetTaskManager.h"

#include "app/Exceptions.h"
#include "net/inetTaskThreadV2.h"
#include "net/inetTasks.h"

#include <QCoreApplication>

#include <algorithm>
#include <thread>

namespace {

// Set by Create and cleared by EndOfLoop; while it is null, AddToManager returns false and
// ForgetTask and KeepAliveTask do nothing.
TTaskMgr *GInstance = nullptr; // under TasksLock
// The thread of the last manager created: Shutdown waits for it even after the
// instance has been cleared.
std::shared_ptr<const Platform::TThreadHandle> GLastThread; // under TasksLock

// A task's own handler; its failure does not stop the manager.
void CallTaskHook(const std::function<void()> &hook)
{
    try {
        hook();
    } catch (...) {
    }
}

// Milliseconds of the steady clock since its epoch: only differences between two such values mean
// anything, as in Finalization's waited.
qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TTaskClock::now().time_since_epoch()).count();
}

} // namespace

TTaskMgr *TaskMgr()
{
    std::lock_guard lock(TTaskMgr::TasksLock());
    return GInstance;
}

std::recursive_mutex &TTaskMgr::TasksLock()
{
    // Allocated once and never deleted, so tasks destroyed after the manager can still lock it; it
    // is recursive because FreeTask, CancelTasksOf and a task's destructor lock it again while the
    // caller already holds it.
    static auto *lock = new std::recursive_mutex;
    return *lock;
}

TTaskMgr *TTaskMgr::Create()
{
    std::lock_guard lock(TasksLock());
    // Only one live instance at a time: once EndOfLoop has cleared GInstance, Create may build a
    // new manager.
    if (GInstance)
        throw Exception(QStringLiteral("Попытка создать второй TTaskMgr"));
    auto *manager = new TTaskMgr;
    GInstance = manager;
    GLastThread = manager->Handle();
    manager->Start();
    return manager;
}

// FLastAfterExec starts one AfterExecInterval in the past, so the very first pass already counts
// as interval passed.
TTaskMgr::TTaskMgr()
    : FLastAfterExec(TTaskClock::now() - std::chrono::milliseconds(AfterExecInterval))
    , FRandom(std::random_device {}())
{
    SetFreeOnTerminate(true);
    FThreadWaiter = TResourceControllerRef::Create<TThreadWaitingController>(this, QStringLiteral("Global task manager"));
    FFinalizeNotifier = TResourceControllerRef::Create<TResourceCallbackController>(
        QStringLiteral("Global task manager - finalization notify"), nullptr, [this] { OnFinalizationRequest(); });
}

TTaskMgr::~TTaskMgr()
{
    FFinalizeNotifier.Free();
    FThreadWaiter.Free();
}

bool TTaskMgr::Shutdown(int timeoutMs)
{
    std::shared_ptr<const Platform::TThreadHandle> handle;
    {
        std::lock_guard lock(TasksLock());
        if (GInstance) {
            // The mode is set before the stop request, so a pass already in progress sees
            // tmStopping and skips its completion pass.
            GInstance->FMode.store(tmStopping, std::memory_order_release);
            GInstance->RequestStop();
        }
        handle = GLastThread;
    }
    // No manager was ever created: there is no thread to wait for.
    if (!handle)
        return true;
    // The thread may be waiting in a completion pass on this thread.
    const auto deadline = TTaskClock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (!handle->Finished()) {
        Platform::TThread::CheckSynchronize();
        if (TTaskClock::now() >= deadline)
            return false;
        // Short waits of 5 ms, so queued synchronized calls are served at least that often while
        // the thread winds down.
        handle->WaitFor(5);
    }
    return true;
}

bool TTaskMgr::AddToManager(TBasicTask *task)
{
    std::lock_guard lock(TasksLock());
    // Without a manager, Start puts the task back to tsNew.
    if (!GInstance)
        return false;
    GInstance->AddTask(task);
    return true;
}

void TTaskMgr::ForgetTask(TBasicTask *task)
{
    std::lock_guard lock(TasksLock());
    if (GInstance)
        GInstance->RemoveTask(task);
}

void TTaskMgr::KeepAliveTask(TBasicTask *task)
{
    std::lock_guard lock(TasksLock());
    if (GInstance)
        GInstance->KeepAlive(task);
}

TTaskClock::time_point TTaskMgr::DeadlineClock() const
{
    // Steady time plus the skip added by tests; after a 30000 ms skip, a slot whose deadline was
    // 10 s away counts as overdue at the next pass.
    return TTaskClock::now() + std::chrono::milliseconds(FClockSkipMs.load(std::memory_order_acquire));
}

TTaskClock::time_point TTaskMgr::DeadlineAfter(int seconds) const
{
    // A negative Timeout counts as 0, which puts the deadline at the current deadline clock.
    return DeadlineClock() + std::chrono::seconds(std::max(seconds, 0));
}

void TTaskMgr::SkipDeadlineClock(std::chrono::milliseconds by)
{
    FClockSkipMs.fetch_add(by.count(), std::memory_order_acq_rel);
    // Wakes the loop so the skipped time is acted on at once rather than after the current sleep.
    Wake();
}

void TTaskMgr::AddTask(TBasicTask *task)
{
    std::lock_guard lock(TasksLock());
    // No duplicate check here: Start lets a task in only from tsNew.
    FTasks.append(task);
}

void TTaskMgr::RemoveTask(TBasicTask *task)
{
    std::lock_guard lock(TasksLock());
    // removeOne takes out only the first match.
    FTasks.removeOne(task);
    // A slot must not keep a freed task: a new one may take its address.
    for (TWorkerSlot &slot : FWorkers)
        if (slot.Task == task)
            slot.Task = nullptr;
}

void TTaskMgr::KeepAlive(TBasicTask *task)
{
    std::lock_guard lock(TasksLock());
    // A task that is in no slot is left unchanged; the new deadline uses the deadline clock, so a
    // test's skip counts too.
    for (TWorkerSlot &slot : FWorkers)
        if (slot.Task == task)
            slot.Deadline = DeadlineAfter(task->Timeout.load());
}

void TTaskMgr::CancelTasksOf(QObject *owner)
{
    std::lock_guard lock(TasksLock());
    // The loop runs backwards because FreeTask shortens the list; if freeing one task took more
    // than one entry out, i may lie past the end, which the next check handles.
    for (qsizetype i = FTasks.size() - 1; i >= 0; --i) {
        if (i >= FTasks.size())
            continue;
        TBasicTask *task = FTasks[i];
        if (task->Owner != owner)
            continue;
        task->SetActive(false);
        // A given-up run may still be inside Execute: the pass frees it later.
        if (task->State() == tsReady && !task->InAbandonedRun())
            FreeTask(task);
    }
}

void TTaskMgr::OnFinalizationRequest()
{
    // The start time from which Finalization measures its wait for running tasks.
    FFinalizeStarted.store(NowMs(), std::memory_order_release);
    FMode.store(tmFinalizing, std::memory_order_release);
    // The close of the main window waits for this: start now, not at the
    // next idle pass.
    Wake();
}

int TTaskMgr::WorkerCount() const
{
    std::lock_guard lock(TasksLock());
    // This counts slots that hold a worker pointer, whether or not that worker's thread still
    // runs.
    return int(std::count_if(FWorkers.begin(), FWorkers.end(), [](const TWorkerSlot &slot) { return slot.Thread; }));
}

int TTaskMgr::TaskCount() const
{
    std::lock_guard lock(TasksLock());
    return int(FTasks.size());
}

bool TTaskMgr::HasTask(const TBasicTask *task) const
{
    std::lock_guard lock(TasksLock());
    return FTasks.contains(task);
}

void TTaskMgr::SetRandomSeed(quint32 seed)
{
    std::lock_guard lock(TasksLock());
    // Under the lock because AssignTasks draws from FRandom while it holds TasksLock.
    FRandom.seed(seed);
}

void TTaskMgr::FreeTask(TBasicTask *task)
{
    // RemoveTask comes first so no slot keeps the address; the destructor's own ForgetTask then
    // finds nothing left to remove.
    RemoveTask(task);
    delete task;
}

// ---- the slots

bool TTaskMgr::IsIdle(const TWorkerSlot &slot) const
{
    // Idle means the worker has reset its event and waits for a hand-over; the event starts set,
    // so a new worker counts as busy until its first round.
    return slot.Link && slot.Thread && !slot.Link->EventIsSet();
}

bool TTaskMgr::IsDead(const TWorkerSlot &slot) const
{
    // The worker's thread has ended while the slot still holds it, as happens when its task's
    // Execute raised.
    return slot.Link && slot.Thread && slot.Handle->Finished();
}

bool TTaskMgr::IsTimedOut(const TWorkerSlot &slot, TTaskClock::time_point now) const
{
    // Only a busy slot can time out; an idle worker past its deadline is left alone.
    return slot.Link && slot.Thread && now > slot.Deadline && !IsIdle(slot);
}

void TTaskMgr::ReplaceWorker(TWorkerSlot &slot)
{
    // A fresh event too: the old worker, if it still runs, keeps its own.
    slot.Link = std::make_shared<TTaskWorkerLink>();
    auto *thread = new TTaskThread(slot.Link);
    slot.Thread = thread;
    slot.Handle = thread->Handle();
    // A new worker must reset its event within NewWorkerSeconds; otherwise it counts as timed out
    // and is given up like an overrunning run.
    slot.Deadline = DeadlineAfter(NewWorkerSeconds);
    // The slot no longer tracks the task it had before.
    slot.Task = nullptr;
    thread->Start(); // the worker frees itself: not touched from here on
}

void TTaskMgr::GiveUp(TWorkerSlot &slot)
{
    TBasicTask *task = slot.Task;
    bool running = false;
    {
        std::lock_guard lock(slot.Link->Lock);
        // The task is taken away only if the worker still holds this task; if the worker already
        // gave it back, running stays false and the task is not touched.
        if (task && slot.Link->Task == task) {
            slot.Link->Task = nullptr;
            running = true;
        }
    }
    slot.Link->RequestStop();
    // A run that was still in progress: the task may not be touched before the
    // old worker has left Execute, and a task that was running runs again.
    if (running && task->GiveUpRun(slot.Handle)) {
        CallTaskHook([task] { task->Interrupt(); });
        CallTaskHook([task] { task->OnTimeout(); });
    }
    // The slot always gets a fresh worker, even when the run had already ended.
    ReplaceWorker(slot);
}

void TTaskMgr::MaintainPool()
{
    std::unique_lock lock(TasksLock());
    int count = int(std::count_if(FWorkers.begin(), FWorkers.end(), [](const TWorkerSlot &slot) { return slot.Thread; }));

    // Retires idle, live workers while there are more than MaxThreads; busy and dead ones are kept
    // for the steps below.
    for (size_t i = 0; i < FWorkers.size() && count > MaxThreads(); ++i) {
        TWorkerSlot &slot = FWorkers[i];
        if (!IsIdle(slot) || IsDead(slot))
            continue;
        slot.Link->RequestStop();
        const auto handle = std::exchange(slot.Handle, nullptr);
        // The slot becomes free (no Link, no Thread), so the fill loop below can reuse it.
        slot = TWorkerSlot {};
        --count;
        // The lock is released during the wait of up to RetireWaitMs so tasks can come and go
        // meanwhile; only this thread changes the vector's size, so index i stays valid.
        lock.unlock();
        handle->WaitFor(RetireWaitMs);
        lock.lock();
    }

    for (TWorkerSlot &slot : FWorkers) {
        if (!IsDead(slot))
            continue;
        TBasicTask *task = slot.Task;
        // A dead worker's task that is still listed as running goes back to tsReady, so it runs
        // again on another worker.
        if (task && FTasks.contains(task) && task->State() == tsRunning) {
            task->Thread.store(nullptr, std::memory_order_release);
            task->SetState(tsReady);
        }
        ReplaceWorker(slot);
    }

    const auto now = DeadlineClock();
    for (TWorkerSlot &slot : FWorkers)
        if (IsTimedOut(slot, now))
            GiveUp(slot);

    // Fills up to MaxThreads, reusing free slots first and appending new ones after that.
    while (count < MaxThreads()) {
        auto free = std::find_if(
            FWorkers.begin(), FWorkers.end(), [](const TWorkerSlot &slot) { return !slot.Link && !slot.Thread; });
        if (free == FWorkers.end())
            free = FWorkers.insert(FWorkers.end(), TWorkerSlot {});
        ReplaceWorker(*free);
        ++count;
    }
}

// ---- choosing and handing out

TBasicTask *TTaskMgr::ChooseTask(const TTaskList &tasks, const std::function<qsizetype(qsizetype)> &pick)
{
    const auto eligible = [](TBasicTask *task) {
        // CanStart is called on every check and may record FirstReadyAt, so it runs only after the
        // cheaper conditions pass.
        return task->Active() && task->State() == tsReady && !task->InAbandonedRun() && task->CanStart();
    };
    // First loop: finds the lowest non-zero priority among eligible tasks and how many eligible
    // tasks have it.
    bool ranked = false;
    int best = 0;
    int bestCount = 0;
    for (TBasicTask *task : tasks) {
        const int priority = task->Priority.load();
        if (priority == 0 || !eligible(task))
            continue;
        if (!ranked || priority < best) {
            ranked = true;
            best = priority;
            bestCount = 0;
        }
        if (priority == best)
            ++bestCount;
    }
    TTaskList candidates;
    int ordinary = 0;
    // Example: eligible priorities [0,3,2,0,2,0] give best 2 with bestCount 2, so the candidates
    // are the two tasks of priority 2 and the first two of priority 0; the task of priority 3 is
    // left out.
    for (TBasicTask *task : tasks) {
        const int priority = task->Priority.load();
        if (ranked && priority == best) {
            if (eligible(task))
                candidates.append(task);
        } else if (priority == 0 && (!ranked || ordinary < bestCount) && eligible(task)) {
            candidates.append(task);
            ++ordinary;
        }
    }
    if (candidates.isEmpty())
        return nullptr;
    // pick must return an index in 0..size-1.
    return candidates[pick(candidates.size())];
}

void TTaskMgr::HandOver(TWorkerSlot &slot, TBasicTask *task)
{
    // Slot and task state are set first, then the task and its serial go into the link under its
    // lock, and the event comes last, so the woken worker reads a complete hand-over.
    slot.Task = task;
    task->SetState(tsRunning);
    slot.Deadline = DeadlineAfter(task->Timeout.load());
    task->Thread.store(slot.Thread, std::memory_order_release);
    {
        std::lock_guard lock(slot.Link->Lock);
        slot.Link->Task = task;
        // NewRun clears any earlier given-up run and returns the serial that tells this run's
        // writes apart from a stale one's.
        slot.Link->Serial = task->NewRun();
    }
    slot.Link->SetEvent();
}

int TTaskMgr::AssignTasks()
{
    const auto pick = [this](qsizetype count) {
        // count is at least 1 here, because ChooseTask returns nullptr when it has no candidates.
        return std::uniform_int_distribution<qsizetype>(0, count - 1)(FRandom);
    };
    // This caps the hand-outs per pass, for example at 13 with MaxThreads 4; each hand-over sets
    // the slot's event, so that slot is no longer idle.
    const int limit = 3 * MaxThreads() + 1;
    int assigned = 0;
    while (assigned < limit) {
        auto slot = std::find_if(FWorkers.begin(), FWorkers.end(), [this](const TWorkerSlot &s) { return IsIdle(s); });
        if (slot == FWorkers.end())
            break;
        TBasicTask *task = ChooseTask(FTasks, pick);
        if (!task)
            break;
        HandOver(*slot, task);
        ++assigned;
    }
    return assigned;
}

// ---- the loop

void TTaskMgr::Execute()
{
    while (!StopRequested()) {
        // The pause is 1 ms after a pass that saw busy workers or handed out a task, and 100 ms
        // otherwise; a completion pass during Pass sets FSleepMs again, and its value applies to
        // the next sleep.
        if (!SleepUnlessStopped(FSleepMs))
            break;
        FSleepMs = BusyCount() > 0 || FAssigned ? 1 : 100;
        try {
            Pass();
        } catch (...) {
            // A failed pass is dropped; the next one starts after the pause.
        }
    }
    // Runs on this thread after a stop request, and also when the sleep itself reports a stop.
    EndOfLoop();
}

void TTaskMgr::Pass()
{
    // The pool is maintained first so assignment sees replaced and refilled workers.
    MaintainPool();

    const bool finalizing = Mode() == tmFinalizing;
    const auto now = TTaskClock::now();
    // Computed once per pass: completion code is collected and run only when at least
    // AfterExecInterval has passed since the last completion pass.
    const bool intervalPassed = now - FLastAfterExec >= std::chrono::milliseconds(AfterExecInterval);
    const auto deadlineNow = DeadlineClock();
    bool taskRunning = false;
    {
        std::lock_guard lock(TasksLock());
        FBusyCount.store(int(std::count_if(FWorkers.begin(), FWorkers.end(),
                             [this, deadlineNow](const TWorkerSlot &slot) {
                                 return slot.Thread && !IsIdle(slot) && !IsDead(slot) && !IsTimedOut(slot, deadlineNow);
                             })),
            std::memory_order_release);

        FAfterExecList.clear();
        // Backwards because FreeTask removes entries while the loop runs.
        for (qsizetype i = FTasks.size() - 1; i >= 0; --i) {
            if (i >= FTasks.size())
                continue;
            TBasicTask *task = FTasks[i];
            // Still inside a given-up run: nothing may be done with it yet.
            if (task->InAbandonedRun()) {
                taskRunning = true;
                continue;
            }
            const TTaskState state = task->State();
            if (state == tsRunning)
                taskRunning = true;
            // While finalizing, every task that is not running is freed, and running ones are made
            // inactive; no new task is handed out.
            if (finalizing) {
                if (state != tsRunning) {
                    FreeTask(task);
                } else {
                    if (task->Active())
                        task->SetActive(false);
                }
                continue;
            }
            // tsExecuted goes back to tsReady to run again; active finished tasks wait for
            // completion code; dead ones and inactive ready or completed ones are freed.
            if (state == tsExecuted)
                task->SetState(tsReady);
            else if ((state == tsCompleted || state == tsFailed) && task->Active()) {
                if (intervalPassed)
                    FAfterExecList.append(task);
            } else if (state == tsDead)
                FreeTask(task);
            else if (!task->Active() && (state == tsReady || state == tsCompleted))
                FreeTask(task);
        }
        FAssigned = !finalizing && AssignTasks() > 0;
    }

    const TTaskMgrMode mode = Mode();
    // The completion pass runs outside TasksLock: the interface thread takes that lock inside it
    // while this thread waits for Synchronize.
    if (!FAfterExecList.isEmpty() && (mode == tmRunning || mode == tmFinalizing) && !StopRequested()
        && intervalPassed) {
        Synchronize([this] { CompletionPass(); });
        FLastAfterExec = TTaskClock::now();
    }

    // Mode is read again, as a finalization request can arrive during the pass.
    if (Mode() == tmFinalizing)
        Finalization(taskRunning);
}

void TTaskMgr::CompletionPass()
{
    // Example: two tasks with SleepAfter 20 and 30 make the next pause 51 ms.
    FSleepMs = 1;
    for (qsizetype i = 0; i < FAfterExecList.size(); ++i) {
        if (StopRequested())
            break;
        // Only the manager frees finished tasks, and it waits for this pass;
        // the check guards against a task freed by hand all the same.
        TBasicTask *task = FAfterExecList[i];
        {
            std::lock_guard lock(TasksLock());
            if (!FTasks.contains(task))
                continue;
        }
        // Inactive tasks get no completion code; the sweep frees them.
        if (!task->Active())
            continue;
        try {
            task->AfterExecute();
        } catch (...) {
            // One task's completion code does not stop the others'. Its task
            // ends here: left finished, its failing completion code would run
            // again at every pass.
            task->SetState(tsDead);
        }
        const int sleepAfter = task->SleepAfter.load();
        if (sleepAfter > 0)
            FSleepMs += sleepAfter;
    }
}

void TTaskMgr::Finalization(bool taskRunning)
{
    const qint64 waited = NowMs() - FFinalizeStarted.load(std::memory_order_acquire);
    // It goes on once no run is left and it has not reported yet, or once FFinalizeWaitMs has
    // passed; with the default 61000, a run that never ends delays the report by 61 s.
    if ((taskRunning || FinalizeDone()) && waited < FFinalizeWaitMs.load(std::memory_order_acquire))
        return;
    // Tells the resource manager that this controller is done.
    FFinalizeNotifier.Free();
    // The flag is set on the interface thread.
    Synchronize([this] { FFinalizeDone.store(true, std::memory_order_release); });
    // The timer restarts, so a repeated report and stop request come at most once per wait period.
    FFinalizeStarted.store(NowMs(), std::memory_order_release);
    // The thread stops only when a resource manager exists and reports that it is waiting.
    if (TResourceManager *manager = ResourceManager(); manager && manager->IsWaiting())
        RequestStop();
}

void TTaskMgr::EndOfLoop()
{
    // Lists and slots are moved into locals under the lock; everything after that works without
    // it.
    std::vector<TWorkerSlot> workers;
    TTaskList tasks;
    {
        std::lock_guard lock(TasksLock());
        // From here on nobody can reach this manager: tasks started later stay
        // with their creators.
        if (GInstance == this)
            GInstance = nullptr;
        FMode.store(tmStopping, std::memory_order_release);
        workers.swap(FWorkers);
        tasks.swap(FTasks);
        FAfterExecList.clear();
    }
    // The runs in progress end for the manager: their workers are asked to stop
    // and their tasks to interrupt themselves.
    for (TWorkerSlot &slot : workers) {
        if (!slot.Link)
            continue;
        slot.Link->RequestStop();
        std::lock_guard lock(slot.Link->Lock);
        // Once the task is taken from the link, the worker finds a different Task on return and
        // leaves it alone; GiveUpRun records that worker's thread, so InAbandonedRun holds until
        // the thread ends.
        if (TBasicTask *task = std::exchange(slot.Link->Task, nullptr))
            task->GiveUpRun(slot.Handle);
    }
    // One shared deadline for all tasks: EndWaitMs in total, not per task.
    const auto deadline = TTaskClock::now() + std::chrono::milliseconds(EndWaitMs);
    for (qsizetype i = tasks.size() - 1; i >= 0; --i) {
        TBasicTask *task = tasks[i];
        if (task->InAbandonedRun()) {
            task->SetActive(false);
            CallTaskHook([task] { task->Interrupt(); });
            while (task->InAbandonedRun() && TTaskClock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // A worker that will not stop keeps its task: freeing it would pull
            // it from under the run.
            if (task->InAbandonedRun())
                continue;
        }
        // The destructor's ForgetTask finds no instance, since GInstance was cleared above.
        delete task;
    }
}
