/*
 * Implements a worker link's manual-reset event and stop flag with one mutex and condition
 * variable; each setter changes its state under the mutex before notifying, so a waiter cannot
 * miss the wake-up.
 */
#include "net/inetTaskMgrTypes.h"

void TTaskWorkerLink::SetEvent()
{
    {
        std::lock_guard lock(FEventMutex);
        FEvent = true;
    }
    FWake.notify_all();
}

void TTaskWorkerLink::ResetEvent()
{
    std::lock_guard lock(FEventMutex);
    FEvent = false;
}

bool TTaskWorkerLink::EventIsSet() const
{
    std::lock_guard lock(FEventMutex);
    return FEvent;
}

bool TTaskWorkerLink::WaitEvent(int ms)
{
    std::unique_lock lock(FEventMutex);
    FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FEvent || StopRequested(); });
    // A stop request or a timeout gives false unless the event is set as well.
    return FEvent;
}

void TTaskWorkerLink::RequestStop()
{
    {
        std::lock_guard lock(FEventMutex);
        FStop.store(true, std::memory_order_release);
    }
    FWake.notify_all();
}
