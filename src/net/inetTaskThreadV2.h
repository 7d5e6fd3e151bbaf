#pragma once

// A worker of the task manager's pool: waits for the manager to hand it a task,
// runs the task's Execute and comes back for the next one. It frees itself when
// its thread ends; the manager reaches it only through the shared link.

#include "app/ResMgr.h"
#include "net/inetTaskMgrTypes.h"
#include "platform/Threads.h"

#include <memory>

class TTaskThread final : public Platform::TThread
{
public:
    // Registers its thread waiter; the caller starts it.
    explicit TTaskThread(std::shared_ptr<TTaskWorkerLink> link);

    // How long one wait on the event lasts before the stop request is looked at.
    static constexpr int WaitStepMs = 50;

protected:
    void Execute() override;

private:
    bool Stopped() const { return StopRequested() || FLink->StopRequested(); }

    std::shared_ptr<TTaskWorkerLink> FLink;
    TResourceControllerRef FWaiter;
};
