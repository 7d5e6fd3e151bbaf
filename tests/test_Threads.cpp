#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using Platform::TThread;
using Platform::TThreadHandle;

namespace {

// Runs until asked to stop.
class TSleeper : public TThread
{
public:
    ~TSleeper() override { StopAndWait(); }

protected:
    void Execute() override
    {
        while (SleepUnlessStopped(1000)) { }
        SetReturnValue(7);
    }
};

// Counts the sleeps that a Wake ends, with a sleep far longer than any test.
class TWakeCounter : public TThread
{
public:
    ~TWakeCounter() override { StopAndWait(); }
    std::atomic<int> Woken { 0 };

protected:
    void Execute() override
    {
        while (SleepUnlessStopped(600000))
            ++Woken;
    }
};

// Ignores stop requests until released.
class TStubborn : public TThread
{
public:
    ~TStubborn() override
    {
        Release = true;
        StopAndWait();
    }
    std::atomic<bool> Release { false };

protected:
    void Execute() override
    {
        while (!Release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Frees itself; tells whether its destructor ran.
class TSelfFreeing : public TThread
{
public:
    explicit TSelfFreeing(std::atomic<bool> &destroyed)
        : FDestroyed(destroyed)
    {
        SetFreeOnTerminate(true);
    }
    ~TSelfFreeing() override { FDestroyed = true; }

protected:
    void Execute() override { }

private:
    std::atomic<bool> &FDestroyed;
};

// Runs one synchronized call and records on which thread it ran.
class TSyncCaller : public TThread
{
public:
    std::atomic<bool> RanOnInterfaceThread { false };
    std::atomic<bool> ErrorCameBack { false };

protected:
    void Execute() override
    {
        Synchronize([this] { RanOnInterfaceThread = TThread::IsInterfaceThread(); });
        try {
            Synchronize([] { throw std::runtime_error("bad"); });
        } catch (const std::runtime_error &) {
            ErrorCameBack = true;
        }
    }
};

class TFailing : public TThread
{
protected:
    void Execute() override { throw std::runtime_error("failed"); }
};

} // namespace

TEST(Threads, StopRequestEndsASleepingThread)
{
    TSleeper thread;
    const auto handle = thread.Handle();
    EXPECT_TRUE(thread.IsRunning()); // not started yet still counts as running
    EXPECT_EQ(handle->ExitCode(), TThreadHandle::StillActive);
    thread.Start();
    EXPECT_FALSE(thread.WaitFor(0));
    thread.RequestStop();
    EXPECT_TRUE(thread.WaitFor());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(handle->ExitCode(), 7);
}

// A wake ends the sleep without a stop, also one sent before the sleep began.
TEST(Threads, WakeEndsASleepWithoutStopping)
{
    TWakeCounter thread;
    thread.Wake();
    thread.Start();
    for (int i = 0; i < 2000 && thread.Woken < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(thread.Woken, 1);
    thread.Wake();
    for (int i = 0; i < 2000 && thread.Woken < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(thread.Woken, 2);
    EXPECT_TRUE(thread.IsRunning());
}

TEST(Threads, HandleOutlivesTheObject)
{
    std::shared_ptr<const TThreadHandle> neverStarted;
    {
        TSleeper thread;
        neverStarted = thread.Handle();
    }
    EXPECT_TRUE(neverStarted->Finished());

    std::shared_ptr<const TThreadHandle> running;
    {
        TSleeper thread;
        thread.Start();
        running = thread.Handle();
    } // the destructor asks it to stop and waits
    EXPECT_TRUE(running->Finished());
}

TEST(Threads, SelfFreeingThreadIsGoneWhenItsEndIsSeen)
{
    for (int i = 0; i < 20; ++i) {
        std::atomic<bool> destroyed { false };
        auto *thread = new TSelfFreeing(destroyed);
        const auto handle = thread->Handle();
        thread->Start();
        ASSERT_TRUE(handle->WaitFor(-1));
        EXPECT_TRUE(destroyed);
    }
}

TEST(Threads, SynchronizeRunsOnTheInterfaceThreadWhileItWaits)
{
    EXPECT_TRUE(TThread::IsInterfaceThread());
    TSyncCaller thread;
    thread.Start();
    // No event loop runs here: the wait itself serves the worker's calls.
    ASSERT_TRUE(thread.WaitFor());
    EXPECT_TRUE(thread.RanOnInterfaceThread);
    EXPECT_TRUE(thread.ErrorCameBack);
}

TEST(Threads, EscapedExceptionEndsTheThread)
{
    TFailing thread;
    thread.Start();
    ASSERT_TRUE(thread.WaitFor());
    EXPECT_TRUE(thread.FatalException());
}

TEST(Threads, StopAllReportsThreadsThatKeepRunning)
{
    TSleeper cooperative;
    TStubborn stubborn;
    TSleeper notStarted;
    cooperative.Start();
    stubborn.Start();
    // Long enough for the cooperative one to end on a busy machine; the
    // stubborn one keeps it from returning true whatever the time.
    EXPECT_FALSE(TThread::StopAll(500));
    EXPECT_FALSE(cooperative.IsRunning());
    EXPECT_TRUE(stubborn.IsRunning());
    EXPECT_TRUE(stubborn.StopRequested());
    EXPECT_FALSE(notStarted.StopRequested());
    stubborn.Release = true;
    EXPECT_TRUE(TThread::StopAll(-1));
}
