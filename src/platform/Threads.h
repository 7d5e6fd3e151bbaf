#pragma once

// Stand-in for the kernel's threads and the thread class the program was built
// on. A TThread runs its Execute on a thread of its own. Its handle outlives the
// object, so "has it ended?" can be asked at any time without waiting, as one
// reads a thread's exit code. Threads cannot be killed here: a stop request is
// cooperative, and Execute is expected to look at StopRequested between steps
// (SleepUnlessStopped wakes at once when asked to stop). Synchronize runs code on
// the interface thread while the worker waits, as the task manager's completion
// code and the chart analysis hand-over need.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform {

// What is left of a thread for those who watch it: shared by the thread object,
// the running thread and its watchers.
class TThreadHandle
{
public:
    // The exit code read while the thread still runs (the kernel's STILL_ACTIVE).
    static constexpr int StillActive = 259;

    // True once the thread has ended (for a thread that frees itself: after the
    // object was destroyed). Never waits.
    bool Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }
    // The thread's return value once it has ended; StillActive before.
    int ExitCode() const noexcept;
    // Waits until the thread has ended or timeoutMs passed (negative: no limit);
    // true when it has ended.
    bool WaitFor(int timeoutMs) const;

private:
    friend class TThread;
    void Finish(int exitCode);

    mutable std::mutex FMutex;
    mutable std::condition_variable FEnded;
    std::atomic<bool> FFinished { false };
    int FExitCode = StillActive; // written once, before FFinished is published
};

class TThread
{
public:
    TThread();
    // A thread that was started and does not free itself is asked to stop and
    // waited for (so it must not be deleted from its own Execute). By then the
    // derived object is already gone: a derived class that may be deleted while
    // its thread runs calls StopAndWait first in its own destructor. A thread
    // that was never started counts as ended from here on.
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    // Runs Execute on a new thread; only the first call counts. A thread that
    // frees itself may be gone as soon as Start returns: do not touch it then.
    void Start();
    // A thread that frees itself deletes its object when Execute returns. Set it
    // before Start.
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
    bool FreeOnTerminate() const { return FFreeOnTerminate; }

    // Asks Execute to finish; any thread may ask.
    void RequestStop();
    // Ends the current (or the next) SleepUnlessStopped early, without a stop:
    // for news the loop should look at now rather than at its next pass.
    void Wake();
    // Asks Execute to finish and waits until the thread has ended; not for a
    // thread that frees itself, nor from its own Execute.
    void StopAndWait();
    bool StopRequested() const noexcept { return FStopRequested.load(std::memory_order_acquire); }

    bool Started() const noexcept { return FStarted.load(std::memory_order_acquire); }
    // True until Execute has returned (also before Start); never waits.
    bool IsRunning() const noexcept { return !FHandle->Finished(); }
    // Waits for the end (negative: no limit). On the interface thread, pending
    // synchronized calls run meanwhile, so a worker inside Synchronize cannot
    // block the wait.
    bool WaitFor(int timeoutMs = -1);
    std::shared_ptr<const TThreadHandle> Handle() const { return FHandle; }
    // The exception that escaped Execute and ended the thread, if any.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs method on the interface thread and waits for it to return; on the
    // interface thread it runs at once. An exception from method is raised
    // again in the caller.
    static void Synchronize(const std::function<void()> &method);
    // Runs the synchronized calls that wait; the interface thread's event loop
    // does this by itself.
    static void CheckSynchronize();
    // The interface thread is the program's main thread.
    static bool IsInterfaceThread();
    // Process end: asks every started thread to stop and waits up to timeoutMs
    // for all of them (negative: no limit). False when some still run.
    static bool StopAll(int timeoutMs);

protected:
    virtual void Execute() = 0;
    // Sleeps up to ms, waking early when a stop is requested or Wake is
    // called; false when a stop was requested.
    bool SleepUnlessStopped(int ms);
    void SetReturnValue(int value) { FReturnValue = value; }

private:
    void Run(const std::shared_ptr<TThreadHandle> &handle);

    std::shared_ptr<TThreadHandle> FHandle;
    std::thread FThread;
    std::mutex FStopMutex;
    std::condition_variable FStopWake;
    std::atomic<bool> FStopRequested { false };
    bool FWakeRequested = false; // guarded by FStopMutex
    std::atomic<bool> FStarted { false };
    bool FFreeOnTerminate = false;
    int FReturnValue = 0;
    std::exception_ptr FFatalException;
};

} // namespace Platform
