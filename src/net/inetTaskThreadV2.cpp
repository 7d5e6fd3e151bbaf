#include "net/inetTaskThreadV2.h"

#include "net/inetTasks.h"

TTaskThread::TTaskThread(std::shared_ptr<TTaskWorkerLink> link)
    : FLink(std::move(link))
{
    SetFreeOnTerminate(true);
    FWaiter = TResourceControllerRef::Create<TThreadWaitingController>(this, QStringLiteral("Task Manager working thread"));
}

void TTaskThread::Execute()
{
    for (;;) {
        FLink->ResetEvent();
        for (;;) {
            if (Stopped())
                return;
            if (FLink->WaitEvent(WaitStepMs))
                break;
        }
        if (Stopped())
            return;
        TBasicTask *task;
        quint64 serial;
        {
            std::lock_guard lock(FLink->Lock);
            task = FLink->Task;
            serial = FLink->Serial;
        }
        if (!task)
            continue;
        bool raised = false;
        try {
            task->RunExecute(serial);
        } catch (...) {
            // The manager replaces this worker and runs the task again.
            raised = true;
        }
        {
            std::lock_guard lock(FLink->Lock);
            // Taken away meanwhile: the manager gave up on this run and the
            // task is no longer ours to touch.
            if (FLink->Task != task)
                return;
            if (!raised && task->State() == tsRunning)
                task->SetState(tsExecuted);
            task->Thread.store(nullptr, std::memory_order_release);
            FLink->Task = nullptr;
        }
        if (raised)
            return;
    }
}
