/*
 * Exercises the resource manager lifecycle. Controllers register when created through
 * TResourceControllerRef, and Finalize asks each of them to finish, newest first, leaving the
 * manager waiting. Timer ticks, frees and forced finalization then remove them. Once none is left,
 * an all-released message is posted, and its handlers run only when posted events are delivered.
 * Helper classes record request order, count object frees and throw on demand, while failures are
 * read as stderr traces made with a debugger reported present.
 */
#include "app/Exceptions.h"
#include "app/ResMgr.h"
#include "platform/Debugger.h"
#include "platform/Threads.h"
#include "support/TestThreads.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Records what the manager asks of it; may fail on request.
class TProbe final : public TCustomResourceController
{
public:
    // Register puts the probe on the manager's list, which gives the ID that tests use for order
    // and trace checks.
    explicit TProbe(std::vector<int> *log = nullptr, bool failRequest = false, bool failProcess = false)
        : FLog(log)
        , FFailRequest(failRequest)
        , FFailProcess(failProcess)
    {
        Register();
    }
    void FinalizationRequest() override
    {
        // The base call runs before the log and the throw, and the finalize test expects
        // FinalizeRequested set even on the probe that throws.
        TCustomResourceController::FinalizationRequest();
        if (FLog)
            FLog->push_back(ID);
        if (FFailRequest)
            throw Exception(QStringLiteral("отказ"));
    }
    void Process(bool finalizing) override
    {
        if (FFailProcess)
            throw std::runtime_error("stuck");
    }

private:
    // The destructor is private, so tests never delete a probe directly; it is freed through its
    // reference or the manager and unregisters on the way out.
    ~TProbe() override { Unregister(); }
    std::vector<int> *FLog;
    bool FFailRequest;
    bool FFailProcess;
};

// An object that registers itself for freeing, the way the message managers do.
class TSelfRegistering
{
public:
    explicit TSelfRegistering(int *freed)
        : FFreed(freed)
    {
        // This object is passed as the controller's data, so finalizing frees it through the
        // controller, and FFreed counts that.
        Controller = TResourceControllerRef::Create<TFreeableObjectController>(this, QStringLiteral("self"));
    }
    ~TSelfRegistering() { ++*FFreed; }
    TResourceControllerRef Controller;

private:
    int *FFreed;
};

// An object that knows nothing of its controller.
class TPlainObject
{
public:
    explicit TPlainObject(int *freed)
        : FFreed(freed)
    { }
    ~TPlainObject() { ++*FFreed; }

private:
    int *FFreed;
};

class TThrowingObject
{
public:
    // noexcept(false) lets the exception leave the destructor, so the freeable controller's
    // failure trace can be checked.
    ~TThrowingObject() noexcept(false) { throw Exception(QStringLiteral("сбой")); }
};

// The tests run no event loop, so posted messages such as all-released reach their handlers only
// here.
void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
}

class ResMgrTest : public testing::Test
{
protected:
    void SetUp() override { Manager = std::make_unique<TResourceManager>(); }
    // The manager is destroyed first, then the debugger override is cleared even if a test ended
    // without TakeTrace.
    void TearDown() override
    {
        Manager.reset();
        Platform::SetDebuggerPresentForTesting(std::nullopt);
    }

    void StartTrace()
    {
        Platform::SetDebuggerPresentForTesting(true);
        testing::internal::CaptureStderr();
    }
    QString TakeTrace()
    {
        // Clearing the override before reading keeps the captured text to what was traced since
        // StartTrace.
        Platform::SetDebuggerPresentForTesting(std::nullopt);
        return QString::fromStdString(testing::internal::GetCapturedStderr());
    }

    // Registers a released handler that counts its calls.
    void CountReleases()
    {
        // Handlers are keyed by owner, and the lambda records the owner it was called with so
        // tests can compare it with Owner.
        Manager->AddReleasedHandler(
            [this](QObject *owner) {
                ++Releases;
                ReleaseOwner = owner;
            },
            &Owner);
    }

    std::unique_ptr<TResourceManager> Manager;
    QObject Owner;
    int Releases = 0;
    QObject *ReleaseOwner = nullptr;
};

} // namespace

TEST_F(ResMgrTest, SecondManagerIsAnError)
{
    // The constructor throws when a manager already exists, and the first manager must keep its
    // name and its active 5000 ms timer.
    try {
        TResourceManager second;
        FAIL() << "a second manager was created";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("TResourceManager должен существовать в одном экземпляре, создавать его "
                           "вручную не следует"));
    }
    EXPECT_EQ(ResourceManager(), Manager.get()); // the first one is untouched
    EXPECT_EQ(Manager->objectName(), QStringLiteral("TResourceManagerWindow"));
    EXPECT_TRUE(Manager->Timer().isActive());
    EXPECT_EQ(Manager->Timer().interval(), 5000);
}

TEST_F(ResMgrTest, WithoutManagerEverythingIsTraced)
{
    // Without a manager, the access, the creation and the free are each traced rather than
    // failing, in that order.
    Manager.reset();
    StartTrace();
    EXPECT_EQ(ResourceManager(), nullptr);
    auto ref = TResourceControllerRef::Create<TProbe>();
    const QString describe = QStringLiteral("#%1 TProbe").arg(ref.ID());
    ref.Free();
    EXPECT_EQ(TakeTrace(),
        QStringLiteral(" - Попытка доступа к уже освобожденному ResourceManager. Необходимо изменить "
                       "порядок юнитов в uses! - \n")
            + QStringLiteral(" - ") + describe
            + QStringLiteral(" создается при не определенном менеджере ресурсов! - \n - ") + describe
            + QStringLiteral(" уничтожается при не определенном менеджере ресурсов! - \n"));
}

TEST_F(ResMgrTest, DescribeAndKindOfEachController)
{
    TSleeper thread;
    int freed = 0;
    auto *object = new TPlainObject(&freed);
    auto waiter
        = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QStringLiteral("Chart analysis thread"));
    auto callback = TResourceControllerRef::Create<TResourceCallbackController>(
        QStringLiteral("Global task manager - finalization notify"), nullptr, nullptr);
    auto freeable = TResourceControllerRef::Create<TFreeableObjectController>(object, QString());
    auto probe = TResourceControllerRef::Create<TProbe>();
    // IDs are handed out in creation order, so consecutive creations differ by one.
    EXPECT_EQ(callback.ID(), waiter.ID() + 1);
    // Each description is '#ID class', followed by '; data class: ' when an object or thread is
    // held and '; desc: ' when the text is not empty. The probe has neither, and the freeable with
    // an empty text has only the data class.
    EXPECT_EQ(Manager->DescribeControllers(),
        (QStringList { QStringLiteral("#%1 TThreadWaitingController; data class: TSleeper; desc: Chart analysis "
                                      "thread")
                           .arg(waiter.ID()),
            QStringLiteral("#%1 TResourceCallbackController; desc: Global task manager - finalization "
                           "notify")
                .arg(callback.ID()),
            QStringLiteral("#%1 TFreeableObjectController; data class: TPlainObject").arg(freeable.ID()),
            QStringLiteral("#%1 TProbe").arg(probe.ID()) }));
    const std::pair<const TResourceControllerRef *, QString> kinds[]
        = { { &waiter, QStringLiteral("Ожидание потока") }, { &callback, QStringLiteral("Вызов процедуры") },
              { &freeable, QStringLiteral("Освобождение объекта") }, { &probe, QStringLiteral("TProbe") } };
    for (const auto &entry : kinds)
        EXPECT_TRUE(entry.first->With([&](TCustomResourceController &c) { EXPECT_EQ(c.GetKind(), entry.second); }));
    freeable.Free(); // freeing the controller leaves its object alone
    EXPECT_EQ(freed, 0);
    delete object;
}

// The log must read last, failing, first, because requests go newest first. The failing probe's
// exception is traced, and the walk goes on past it.
TEST_F(ResMgrTest, FinalizeAsksFromLastToFirstAndTracesFailures)
{
    std::vector<int> log;
    auto first = TResourceControllerRef::Create<TProbe>(&log);
    auto failing = TResourceControllerRef::Create<TProbe>(&log, true);
    auto last = TResourceControllerRef::Create<TProbe>(&log);
    std::vector<int> handlerIndexes;
    QObject a, b;
    Manager->AddFinalizeHandler([&](int index) { handlerIndexes.push_back(index); }, &a);
    Manager->AddFinalizeHandler([&](int index) { handlerIndexes.push_back(-1); }, &b);
    Manager->AddFinalizeHandler([&](int index) { handlerIndexes.push_back(index); }, &b);
    Manager->RemoveFinalizeHandler(&b); // clears only the first entry of b; indexes stay
    CountReleases();

    StartTrace();
    Manager->Finalize();
    EXPECT_EQ(TakeTrace(), QStringLiteral(" - #%1 TProbe/Finalize: отказ - \n").arg(failing.ID()));
    EXPECT_EQ(log, (std::vector<int> { last.ID(), failing.ID(), first.ID() }));
    // Each handler gets its registration index; b's entry at index 1 was cleared, so only 0 and 2
    // run.
    EXPECT_EQ(handlerIndexes, (std::vector<int> { 0, 2 }));
    EXPECT_TRUE(Manager->IsFinalizing());
    EXPECT_TRUE(Manager->IsWaiting());
    // CanClose stays false while any controller is left.
    EXPECT_FALSE(Manager->CanClose());
    EXPECT_TRUE(Manager->FinalizeStartTime().isValid());
    failing.With([](TCustomResourceController &c) { EXPECT_TRUE(c.FinalizeRequested); });

    first.Free();
    failing.Free();
    // Freeing all but one posts nothing yet, so delivery leaves Releases at 0.
    DeliverPosted();
    EXPECT_EQ(Releases, 0);
    last.Free(); // the last one gone posts the all-released message
    // CanClose turns true as soon as the last controller goes, but handlers wait for the posted
    // message.
    EXPECT_TRUE(Manager->CanClose());
    EXPECT_EQ(Releases, 0);
    DeliverPosted();
    EXPECT_EQ(Releases, 1);
    EXPECT_EQ(ReleaseOwner, &Owner);
}

TEST_F(ResMgrTest, NoControllerReleasesAfterOneMessageAndOnlyOnce)
{
    CountReleases();
    Manager->Finalize();
    EXPECT_TRUE(Manager->CanClose());
    EXPECT_EQ(Releases, 0); // the handlers wait for the posted message
    DeliverPosted();
    EXPECT_EQ(Releases, 1);
    Manager->TimerTimer(); // posts the message again, but each handler runs once
    DeliverPosted();
    EXPECT_EQ(Releases, 1);
}

TEST_F(ResMgrTest, ReleasedHandlersWaitForFinalization)
{
    CountReleases();
    // Before Finalize has started, the all-released message reaches no handler.
    QCoreApplication::postEvent(Manager.get(), new QEvent(TResourceManager::AllReleasedMessage));
    DeliverPosted();
    EXPECT_EQ(Releases, 0);
    // Removing the only handler first means the message Finalize later posts runs nothing.
    Manager->RemoveReleasedHandler(&Owner);
    Manager->PostFinalize();
    DeliverPosted(); // finalize, then the all-released message it posts
    EXPECT_TRUE(Manager->CanClose());
    EXPECT_EQ(Releases, 0);
}

TEST_F(ResMgrTest, ControllerRegisteredLateIsAskedAtOnce)
{
    // A controller registered after Finalize is asked during registration, so its callback has run
    // once when Create returns.
    Manager->Finalize();
    int calls = 0;
    auto late = TResourceControllerRef::Create<TResourceCallbackController>(
        QStringLiteral("late"), nullptr, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(late.With([](TCustomResourceController &c) { EXPECT_TRUE(c.FinalizeRequested); }));
    EXPECT_TRUE(Manager->IsWaiting());
    CountReleases();
    late.Free();
    DeliverPosted();
    EXPECT_EQ(Releases, 1);
}

TEST_F(ResMgrTest, CallbackFailureIsTraced)
{
    auto callback = TResourceControllerRef::Create<TResourceCallbackController>(
        QStringLiteral("notify"), nullptr, [] { throw Exception(QStringLiteral("нет")); });
    StartTrace();
    Manager->Finalize();
    EXPECT_EQ(TakeTrace(),
        QStringLiteral(" - #%1 TResourceCallbackController; desc: notify - Exception in "
                       "FinalizationRequestMethod: нет - \n")
            .arg(callback.ID()));
    EXPECT_TRUE(callback.Alive()); // the subsystem frees it when it is done
}

TEST_F(ResMgrTest, ThreadThatEndedUnnoticedIsDroppedAtTheRequest)
{
    TQuickThread thread;
    thread.Start();
    ASSERT_TRUE(thread.WaitFor());
    auto waiter = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QStringLiteral("quick"));
    Manager->TimerTimer(); // not finalizing: a waiter stays even for an ended thread
    EXPECT_TRUE(waiter.Alive());
    StartTrace();
    Manager->Finalize();
    EXPECT_EQ(TakeTrace(),
        QStringLiteral(" - #%1 TThreadWaitingController; data class: TQuickThread; desc: quick: поток "
                       "завершился без уведомления менеджера! - \n")
            .arg(waiter.ID()));
    EXPECT_FALSE(waiter.Alive());
    EXPECT_TRUE(Manager->CanClose());
}

TEST_F(ResMgrTest, RunningThreadKeepsItsWaiterUntilATickFindsItEnded)
{
    TSleeper thread;
    thread.Start();
    auto waiter = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QString());
    CountReleases();
    Manager->Finalize();
    // A tick while the thread still runs keeps the waiter, and so does the thread ending. Only the
    // next tick frees it and posts the all-released message.
    Manager->TimerTimer();
    DeliverPosted();
    EXPECT_TRUE(waiter.Alive());
    EXPECT_EQ(Releases, 0);
    thread.RequestStop();
    ASSERT_TRUE(thread.WaitFor());
    EXPECT_TRUE(waiter.Alive()); // nobody told the manager
    Manager->TimerTimer();
    EXPECT_FALSE(waiter.Alive());
    DeliverPosted();
    EXPECT_EQ(Releases, 1);
}

TEST_F(ResMgrTest, ThreadFreesItsWaiterAsItEnds)
{
    // No waiter is created here. ControllerCount at 0 after StopAll and an empty trace show that
    // the thread's own controller went away as it ended, without the unnoticed-end message.
    auto *thread = new TWatchedThread;
    const auto handle = thread->Handle();
    thread->Start();
    CountReleases();
    StartTrace();
    Manager->Finalize();
    EXPECT_TRUE(Manager->IsWaiting());
    Platform::TThread::StopAll(-1);
    ASSERT_TRUE(handle->Finished());
    EXPECT_EQ(Manager->ControllerCount(), 0);
    DeliverPosted();
    EXPECT_EQ(TakeTrace(), QString());
    EXPECT_EQ(Releases, 1);
}

TEST_F(ResMgrTest, ProcessFailureIsTracedAndTheWalkGoesOn)
{
    auto stuck = TResourceControllerRef::Create<TProbe>(nullptr, false, true);
    TQuickThread thread;
    thread.Start();
    ASSERT_TRUE(thread.WaitFor());
    auto waiter = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QString());
    Manager->Finalize(); // the ended thread's waiter goes at once
    EXPECT_FALSE(waiter.Alive());
    auto late = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QString());
    DeliverPosted();
    EXPECT_FALSE(late.Alive()); // registered late for an ended thread: the same
    StartTrace();
    // The probe set to fail in Process is traced with '.Process', and that is the only line the
    // tick writes.
    Manager->TimerTimer();
    EXPECT_EQ(TakeTrace(), QStringLiteral(" - #%1 TProbe.Process: stuck - \n").arg(stuck.ID()));
}

TEST_F(ResMgrTest, ForceFinalizeFreesWhatIsLeft)
{
    TSleeper thread;
    thread.Start();
    auto waiter = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QString());
    auto probe = TResourceControllerRef::Create<TProbe>();
    StartTrace();
    // Without a prior Finalize, the call traces that fact and frees every controller, but CanClose
    // stays false because finalizing never began.
    Manager->ForceFinalize();
    EXPECT_EQ(TakeTrace(), QStringLiteral(" - TResourceManager: ForceFinalize без Finalize! - \n"));
    EXPECT_FALSE(waiter.Alive());
    EXPECT_FALSE(probe.Alive());
    EXPECT_EQ(Manager->ControllerCount(), 0);
    EXPECT_FALSE(Manager->CanClose()); // not finalizing
    waiter.Free(); // the owners' frees come too late and do nothing
    probe.Free();

    auto again = TResourceControllerRef::Create<TProbe>();
    CountReleases();
    Manager->Finalize();
    // The force is queued: the first delivery frees the probe and posts all-released, and the
    // second delivery runs the handler.
    Manager->PostForceFinalize();
    DeliverPosted();
    EXPECT_FALSE(again.Alive());
    DeliverPosted();
    EXPECT_EQ(Releases, 1);
}

TEST_F(ResMgrTest, DestroyingTheManagerListsAndFreesTheRest)
{
    auto a = TResourceControllerRef::Create<TProbe>();
    auto b = TResourceControllerRef::Create<TResourceCallbackController>(QStringLiteral("b"), nullptr, nullptr);
    StartTrace();
    // Destroying the manager with controllers left traces a header, then one line per controller
    // newest first, and frees them.
    Manager.reset();
    EXPECT_EQ(TakeTrace(),
        QStringLiteral(" - TResourceManager: не все ресурсы были освобождены к моменту уничтожения "
                       "менеджера. Список ниже: - \n - #%1 TResourceCallbackController; desc: b - \n"
                       " - #%2 TProbe - \n")
            .arg(b.ID())
            .arg(a.ID()));
    EXPECT_FALSE(a.Alive());
    EXPECT_FALSE(b.Alive());
}

TEST_F(ResMgrTest, FreeableObjectIsFreedOnceWhoeverHoldsTheController)
{
    int selfFreed = 0;
    // The pointer is not kept; selfFreed shows that finalization freed the object.
    new TSelfRegistering(&selfFreed);
    int plainFreed = 0;
    auto plain = TResourceControllerRef::Create<TFreeableObjectController>(
        new TPlainObject(&plainFreed), QStringLiteral("plain"));
    auto throwing
        = TResourceControllerRef::Create<TFreeableObjectController>(new TThrowingObject, QStringLiteral("throwing"));
    StartTrace();
    Manager->Finalize();
    EXPECT_EQ(TakeTrace(),
        QStringLiteral(" - #%1 TFreeableObjectController; data class: TThrowingObject; desc: "
                       "throwing при освобождении объекта: сбой - \n")
            .arg(throwing.ID()));
    EXPECT_EQ(selfFreed, 1);
    EXPECT_EQ(plainFreed, 1);
    // Nothing is left to wait for, whether or not the object freed its controller.
    EXPECT_FALSE(plain.Alive());
    EXPECT_FALSE(throwing.Alive());
    EXPECT_TRUE(Manager->CanClose());
}

TEST_F(ResMgrTest, RegisteringDuringFinalizationNeverHandsBackAFreedObject)
{
    // Registering during finalization frees nothing inside Create: the object and the ended
    // thread's waiter stay alive until posted events are delivered, and then both go.
    Manager->Finalize();
    int freed = 0;
    auto *object = new TSelfRegistering(&freed);
    EXPECT_TRUE(object->Controller.Alive()); // still fully usable by its creator
    EXPECT_EQ(freed, 0);
    TQuickThread thread;
    thread.Start();
    ASSERT_TRUE(thread.WaitFor());
    StartTrace();
    auto waiter = TResourceControllerRef::Create<TThreadWaitingController>(&thread, QString());
    EXPECT_TRUE(TakeTrace().contains(QStringLiteral("поток завершился без уведомления менеджера!")));
    EXPECT_TRUE(waiter.Alive());
    CountReleases();
    DeliverPosted();
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(waiter.Alive());
    EXPECT_TRUE(Manager->CanClose());
    DeliverPosted();
    EXPECT_EQ(Releases, 1);
}

// Controllers come and go on several threads while the interface thread
// finalizes, polls and forces the end: nothing may be lost or freed twice.
TEST_F(ResMgrTest, ControllersOfManyThreadsStayConsistent)
{
    // Each worker first ends its own quick thread, so each waiter it registers watches an ended
    // thread. One probe in three is released to the manager instead of being freed by its
    // reference.
    constexpr int Workers = 4;
    constexpr int Rounds = 300;
    std::atomic<int> running { Workers };
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&running] {
            TQuickThread ended;
            ended.Start();
            ended.WaitFor();
            for (int i = 0; i < Rounds; ++i) {
                auto callback = TResourceControllerRef::Create<TResourceCallbackController>(
                    QStringLiteral("worker"), nullptr, nullptr);
                auto waiter = TResourceControllerRef::Create<TThreadWaitingController>(&ended, QString());
                auto probe = TResourceControllerRef::Create<TProbe>();
                if (i % 3 == 0)
                    probe.Release(); // left for the manager to free
                std::this_thread::yield();
            }
            --running;
        });
    }
    bool finalized = false;
    // While workers run, this thread ticks and finalizes once more than ten controllers are seen.
    // On every later pass it forces finalization, delivering posted events each time.
    while (running > 0) {
        Manager->TimerTimer();
        if (!finalized && Manager->ControllerCount() > 10) {
            Manager->Finalize();
            finalized = true;
        } else if (finalized) {
            Manager->ForceFinalize();
        }
        QCoreApplication::sendPostedEvents();
    }
    for (std::thread &t : threads)
        t.join();
    // After the joins, a last Finalize and ForceFinalize clear whatever the race left, so the
    // count must be zero.
    Manager->Finalize();
    Manager->ForceFinalize();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Manager->ControllerCount(), 0);
}
