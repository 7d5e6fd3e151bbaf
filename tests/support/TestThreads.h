#pragma once

// Threads for the tests of the code that watches threads.

#include "app/ResMgr.h"
#include "platform/Threads.h"

// Runs until asked to stop.
class TSleeper : public Platform::TThread
{
public:
    ~TSleeper() override { StopAndWait(); }

protected:
    void Execute() override
    {
        while (SleepUnlessStopped(1000)) { }
    }
};

// Ends at once.
class TQuickThread : public Platform::TThread
{
protected:
    void Execute() override { }
};

// Frees itself at its end, and its waiter with it, as the program's threads do.
class TWatchedThread : public TSleeper
{
public:
    TWatchedThread()
    {
        SetFreeOnTerminate(true);
        Waiter = TResourceControllerRef::Create<TThreadWaitingController>(this, QStringLiteral("watched"));
    }

private:
    TResourceControllerRef Waiter;
};
