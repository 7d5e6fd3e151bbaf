/*
 * Runs each TThread's Execute on a std::thread and reports its end through a shared TThreadHandle,
 * which keeps the exit code and the end signal after the object is gone. A process-wide set
 * records every live thread object for StopAll. A process-wide queue carries Synchronize calls
 * from workers to the interface thread, which runs them in CheckSynchronize, either from a queued
 * event or while it waits for a thread. Each worker blocks until its call is marked done, so the
 * queue entries can live on the worker's stack.
 */
#include "platform/Threads.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <deque>
#include <unordered_set>

namespace Platform {

namespace {

// Static initialisation runs on the main thread, which Qt makes the interface thread.
const std::thread::id GMainThread = std::this_thread::get_id();

// Every thread object in existence, so that the process end can ask them all to stop.
struct TThreadList
{
    std::mutex Mutex;
    std::unordered_set<TThread *> Threads;
};

// Never freed: thread objects may outlive every other static of the process.
TThreadList &Threads()
{
    static auto *list = new TThreadList;
    return *list;
}

struct TSyncCall
{
    // Lives on the waiting worker's stack; the interface thread uses it only between taking it
    // from the queue and setting Done under the queue lock.
    const std::function<void()> *Method;
    std::exception_ptr Error;
    bool Done = false;
};

struct TSyncQueue
{
    std::mutex Mutex;
    std::condition_variable Done;
    std::deque<TSyncCall *> Calls;
};

TSyncQueue &SyncQueue()
{
    static auto *queue = new TSyncQueue;
    return *queue;
}

using Clock = std::chrono::steady_clock;

// Waits for a handle; the interface thread keeps running synchronized calls
// meanwhile, since the thread it waits for may be inside one.
bool WaitServingCalls(const TThreadHandle &handle, int timeoutMs)
{
    // Only the interface thread serves the queue, so any other thread simply waits.
    if (!TThread::IsInterfaceThread())
        return handle.WaitFor(timeoutMs);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        TThread::CheckSynchronize();
        // The wait goes in slices of at most 10 ms with the queue served between them; with 25 ms
        // left the slices are 10, 10 and 5, after which the deadline check reports whether the
        // thread has ended.
        int step = 10;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return handle.Finished();
            step = int(std::min<long long>(step, left));
        }
        if (handle.WaitFor(step))
            return true;
    }
}

} // namespace

int TThreadHandle::ExitCode() const noexcept
{
    // FExitCode is read only after the acquiring load in Finished has seen the flag that Finish
    // publishes after writing it.
    return Finished() ? FExitCode : StillActive;
}

bool TThreadHandle::WaitFor(int timeoutMs) const
{
    if (Finished())
        return true;
    std::unique_lock lock(FMutex);
    const auto finished = [this] { return Finished(); };
    if (timeoutMs < 0) {
        FEnded.wait(lock, finished);
        return true;
    }
    return FEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
}

void TThreadHandle::Finish(int exitCode)
{
    {
        // Publishing under FMutex keeps a waiter that has just checked the predicate from missing
        // the notification.
        std::lock_guard lock(FMutex);
        FExitCode = exitCode;
        FFinished.store(true, std::memory_order_release);
    }
    FEnded.notify_all();
}

TThread::TThread()
    : FHandle(std::make_shared<TThreadHandle>())
{
    std::lock_guard lock(Threads().Mutex);
    Threads().Threads.insert(this);
}

TThread::~TThread()
{
    {
        std::lock_guard lock(Threads().Mutex);
        Threads().Threads.erase(this);
    }
    // A thread never started has nothing to join, so its handle is finished at once with the
    // current return value.
    if (!Started()) {
        FHandle->Finish(FReturnValue);
        return;
    }
    StopAndWait();
}

void TThread::StopAndWait()
{
    // A thread that frees itself was detached at its start and ends by itself.
    if (!FThread.joinable())
        return;
    RequestStop();
    // The wait serves synchronized calls, so a worker blocked in Synchronize can still reach its
    // end; join alone would serve none and could deadlock.
    WaitServingCalls(*FHandle, -1);
    FThread.join();
}

void TThread::Start()
{
    // The exchange makes a second or concurrent Start return without making another thread.
    if (FStarted.exchange(true, std::memory_order_acq_rel))
        return;
    // The lambda holds its own copy of the handle, so Run can still finish it after a self-freeing
    // object has deleted itself.
    std::shared_ptr<TThreadHandle> handle = FHandle;
    if (FFreeOnTerminate)
        std::thread([this, handle] { Run(handle); }).detach(); // from here on the object may be gone
    else
        FThread = std::thread([this, handle] { Run(handle); });
}

void TThread::Run(const std::shared_ptr<TThreadHandle> &handle)
{
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    // Read before the object may be deleted, as its members cannot be read afterwards.
    const int exitCode = FReturnValue;
    // The object goes before the handle reports the end: whoever sees the thread
    // ended may rely on its destructor having run.
    if (FFreeOnTerminate)
        delete this;
    handle->Finish(exitCode);
}

void TThread::RequestStop()
{
    {
        std::lock_guard lock(FStopMutex);
        // Set under FStopMutex for the same reason as in Finish: a sleeper between its check and
        // its wait cannot miss the notification.
        FStopRequested.store(true, std::memory_order_release);
    }
    FStopWake.notify_all();
}

bool TThread::SleepUnlessStopped(int ms)
{
    std::unique_lock lock(FStopMutex);
    FStopWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return StopRequested() || FWakeRequested; });
    // One Wake ends one sleep: the flag is used up here, and a Wake that comes before a sleep ends
    // that sleep at once.
    FWakeRequested = false;
    return !StopRequested();
}

void TThread::Wake()
{
    {
        std::lock_guard lock(FStopMutex);
        FWakeRequested = true;
    }
    FStopWake.notify_all();
}

bool TThread::WaitFor(int timeoutMs)
{
    return WaitServingCalls(*FHandle, timeoutMs);
}

bool TThread::IsInterfaceThread()
{
    return std::this_thread::get_id() == GMainThread;
}

void TThread::Synchronize(const std::function<void()> &method)
{
    // Queueing here would wait for a Done flag that only this thread sets.
    if (IsInterfaceThread()) {
        method();
        return;
    }
    TSyncQueue &queue = SyncQueue();
    TSyncCall call { &method, {}, false };
    {
        std::lock_guard lock(queue.Mutex);
        queue.Calls.push_back(&call);
    }
    // The queued event makes the event loop run the call; without an application object it runs
    // only when the interface thread calls CheckSynchronize or waits for a thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    {
        std::unique_lock lock(queue.Mutex);
        queue.Done.wait(lock, [&call] { return call.Done; });
    }
    if (call.Error)
        std::rethrow_exception(call.Error);
}

void TThread::CheckSynchronize()
{
    if (!IsInterfaceThread())
        return;
    TSyncQueue &queue = SyncQueue();
    for (;;) {
        TSyncCall *call;
        {
            // The call is taken under the lock but run without it, so workers can queue more calls
            // meanwhile.
            std::lock_guard lock(queue.Mutex);
            if (queue.Calls.empty())
                return;
            call = queue.Calls.front();
            queue.Calls.pop_front();
        }
        try {
            (*call->Method)();
        } catch (...) {
            call->Error = std::current_exception();
        }
        {
            std::lock_guard lock(queue.Mutex);
            // Once Done is set the worker may return and its stack entry vanish, so nothing
            // touches call after this block.
            call->Done = true;
        }
        queue.Done.notify_all();
    }
}

bool TThread::StopAll(int timeoutMs)
{
    std::vector<std::shared_ptr<TThreadHandle>> handles;
    {
        std::lock_guard lock(Threads().Mutex);
        for (TThread *thread : Threads().Threads) {
            // Handles are copied under the lock and waited on outside it, so a thread object
            // destroyed meanwhile does not matter.
            if (!thread->Started())
                continue;
            thread->RequestStop();
            handles.push_back(thread->FHandle);
        }
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool allEnded = true;
    for (const auto &handle : handles) {
        int wait = -1;
        if (timeoutMs >= 0)
            wait = int(std::max<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0));
        // The wait comes first in the expression, so every handle is still waited for after one
        // has failed.
        allEnded = WaitServingCalls(*handle, wait) && allEnded;
    }
    return allEnded;
}

} // namespace Platform
