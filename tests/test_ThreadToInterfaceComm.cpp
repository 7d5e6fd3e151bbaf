/*
 * Tests the manager that carries messages posted from any thread to subscribers on the interface
 * thread. A post queues the message and asks for a DeliverMessage event on the manager; a timer
 * delivers the queue if that event is lost. SendMessages then delivers the whole queue as one
 * batch. For each message it walks the subscriptions from the last added, calling those made for
 * its exact class. A subscriber that throws is traced and dropped. Finalizing the resource manager
 * frees the manager, after which subscriptions and posts are refused.
 */
#include "app/ResMgr.h"
#include "net/ThreadToInterfaceComm.h"
#include "platform/Debugger.h"
#include "platform/Threads.h"
#include "support/EventWait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Messages of the generic family.
class TNumberMessage : public TITCCustomMessage
{
public:
    // The source number and a running number let a test check, for each posting thread, that
    // messages arrive in the order they were posted.
    TNumberMessage(int source, int number)
        : Source(source)
        , Number(number)
    { }
    int Source;
    int Number;
};

// A second message class, used to show that a TNumberMessage never reaches its subscriber.
class TOtherMessage : public TITCCustomMessage
{ };

// Counts the manager's wake-up events.
class TWakeCounter : public QObject
{
public:
    int Wakes = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the manager's wake-up events are counted. Returning false lets each event go on to
        // the manager, so delivery still happens.
        if (event->type() == TITCCustomManager::DeliverMessage)
            ++Wakes;
        return false;
    }
};

class ThreadToInterfaceCommTest : public testing::Test
{
protected:
    // A fresh manager for each test. TearDown frees it and clears the debugger override that one
    // test sets.
    void SetUp() override { Manager = RegisterManager(TITCManager::Class()); }
    void TearDown() override
    {
        FreeManagers();
        Platform::SetDebuggerPresentForTesting(std::nullopt);
    }

    // A subscription to TNumberMessage that logs what it gets, prefixed by tag.
    std::shared_ptr<TITCMethodSubscription> Logger(const QString &tag)
    {
        // The caller must keep the returned pointer alive. EXPECT is used instead of ASSERT
        // because this helper returns a value.
        auto subscription = TITCMethodSubscription::For<TNumberMessage>([this, tag](const TNumberMessage &message) {
            Log.append(tag + QString::number(message.Number));
        });
        EXPECT_TRUE(Subscribe(subscription));
        return subscription;
    }

    // Static, so that worker threads can post without the fixture.
    static void PostNumber(int number, int source = 0) { Post(std::make_unique<TNumberMessage>(source, number)); }

    TResourceManager ResourceManager;
    TITCCustomManager *Manager = nullptr;
    QStringList Log;
};

} // namespace

TEST_F(ThreadToInterfaceCommTest, DeliveryWaitsForTheWakeUpAndRunsOnTheInterfaceThread)
{
    std::atomic<bool> onInterfaceThread { false };
    const auto subscription = TITCMethodSubscription::For<TNumberMessage>([&](const TNumberMessage &message) {
        onInterfaceThread = Platform::TThread::IsInterfaceThread();
        Log.append(QString::number(message.Number));
    });
    ASSERT_TRUE(Subscribe(subscription));
    // join makes the post finish before the check. The empty Log then shows that delivery waits
    // for the wake-up on the interface thread.
    std::thread([] { PostNumber(7); }).join();
    EXPECT_TRUE(Log.isEmpty()); // a post never delivers by itself
    // Delivers only the manager's pending wake-up, synchronously, on this thread.
    QCoreApplication::sendPostedEvents(Manager, TITCCustomManager::DeliverMessage);
    EXPECT_EQ(Log, QStringList { QStringLiteral("7") });
    EXPECT_TRUE(onInterfaceThread);
}

TEST_F(ThreadToInterfaceCommTest, TheTimerDeliversWhenTheWakeUpIsLost)
{
    const auto subscription = Logger(QString());
    PostNumber(1);
    // Removing the wake-up event stands in for losing it. The timer armed by the post must then
    // deliver on its own, within 3 seconds.
    QCoreApplication::removePostedEvents(Manager, TITCCustomManager::DeliverMessage);
    ASSERT_TRUE(Manager->TimerArmed());
    EXPECT_TRUE(WaitUntil([this] { return !Log.isEmpty(); }, 3000));
    EXPECT_EQ(Log, QStringList { QStringLiteral("1") });
    EXPECT_FALSE(Manager->TimerArmed()); // disarmed when it fired
}

TEST_F(ThreadToInterfaceCommTest, ManyPostsMakeOneWakeAndOneBatch)
{
    TWakeCounter counter;
    Manager->installEventFilter(&counter);
    const auto subscription = Logger(QString());
    // A hundred posts before any delivery make a single wake-up. That one delivery empties all 100
    // in posting order, ending with 99.
    std::thread([] {
        for (int i = 0; i < 100; ++i)
            PostNumber(i);
    }).join();
    QCoreApplication::sendPostedEvents(Manager, TITCCustomManager::DeliverMessage);
    EXPECT_EQ(counter.Wakes, 1);
    EXPECT_EQ(Log.size(), 100);
    EXPECT_EQ(Log.constLast(), QStringLiteral("99"));
}

TEST_F(ThreadToInterfaceCommTest, SubscriptionsAreWalkedFromTheLastAddedAndMatchTheExactClass)
{
    // The walk starts from the last subscription added, so "second" hears each number before
    // "first". The TOtherMessage reaches only "other".
    const auto first = Logger(QStringLiteral("first:"));
    const auto second = Logger(QStringLiteral("second:"));
    const auto other = TITCMethodSubscription::For<TOtherMessage>([this](const TOtherMessage &) {
        Log.append(QStringLiteral("other"));
    });
    ASSERT_TRUE(Subscribe(other));
    // Subscribing the same object again still returns true but adds no second entry, so three
    // subscriptions are counted.
    ASSERT_TRUE(Subscribe(other)); // listed once
    PostNumber(1);
    Post(std::make_unique<TOtherMessage>());
    Manager->SendMessages();
    EXPECT_EQ(Log, (QStringList { QStringLiteral("second:1"), QStringLiteral("first:1"), QStringLiteral("other") }));
    EXPECT_EQ(Manager->SubscriptionCount(), 3);
}

TEST_F(ThreadToInterfaceCommTest, ARaisingSubscriberIsTracedAndDroppedWhileTheCreatorKeepsIt)
{
    const auto steady = Logger(QStringLiteral("steady:"));
    const auto failing = TITCMethodSubscription::For<TNumberMessage>([this](const TNumberMessage &message) {
        Log.append(QStringLiteral("failing:") + QString::number(message.Number));
        throw std::runtime_error("broken pipe");
    });
    ASSERT_TRUE(Subscribe(failing));
    PostNumber(1);
    PostNumber(2);
    // With a debugger reported present, the exception text is traced to stderr, where
    // CaptureStderr catches it.
    Platform::SetDebuggerPresentForTesting(true);
    testing::internal::CaptureStderr();
    Manager->SendMessages();
    const QString trace = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(trace, QStringLiteral(" - TITCManager.SendMessages: broken pipe - \n"));
    // Dropped at once: the second message of the same batch no longer reaches it.
    EXPECT_EQ(Log, (QStringList { QStringLiteral("failing:1"), QStringLiteral("steady:1"), QStringLiteral("steady:2") }));
    EXPECT_FALSE(IsSubscribed(failing.get()));
    EXPECT_TRUE(IsSubscribed(steady.get()));
}

// A message posted by a subscriber during a delivery arrives with the next one,
// instead of being emptied away with the batch being delivered.
TEST_F(ThreadToInterfaceCommTest, APostFromInsideASubscriberArrives)
{
    // Message 2 is posted while message 1 is being delivered. It is not lost with the batch being
    // emptied and arrives with a later delivery, which WaitUntil waits for.
    const auto subscription = TITCMethodSubscription::For<TNumberMessage>([this](const TNumberMessage &message) {
        Log.append(QString::number(message.Number));
        if (message.Number == 1)
            PostNumber(2);
    });
    ASSERT_TRUE(Subscribe(subscription));
    PostNumber(1);
    EXPECT_TRUE(WaitUntil([this] { return Log.size() == 2; }, 3000));
    EXPECT_EQ(Log, (QStringList { QStringLiteral("1"), QStringLiteral("2") }));
}

TEST_F(ThreadToInterfaceCommTest, SubscriptionsAddedOrRemovedDuringADeliveryKeepTheWalkWhole)
{
    const auto removed = Logger(QStringLiteral("removed:"));
    const auto kept = Logger(QStringLiteral("kept:"));
    std::shared_ptr<TITCMethodSubscription> added;
    // Last added, so called first: it drops one subscription and adds another.
    const auto changer = TITCMethodSubscription::For<TNumberMessage>([&](const TNumberMessage &message) {
        Log.append(QStringLiteral("changer:") + QString::number(message.Number));
        if (message.Number != 1)
            return;
        // "removed" is taken out before the walk reaches it for message 1. "added" is not called
        // for message 1, but for message 2 it is the newest and runs first.
        Unsubscribe(removed.get());
        added = TITCMethodSubscription::For<TNumberMessage>([this](const TNumberMessage &m) {
            Log.append(QStringLiteral("added:") + QString::number(m.Number));
        });
        Subscribe(added);
    });
    ASSERT_TRUE(Subscribe(changer));
    PostNumber(1);
    PostNumber(2);
    Manager->SendMessages();
    EXPECT_EQ(Log,
        (QStringList { QStringLiteral("changer:1"), QStringLiteral("kept:1"), QStringLiteral("added:2"),
            QStringLiteral("changer:2"), QStringLiteral("kept:2") }));
}

TEST_F(ThreadToInterfaceCommTest, FourThreadsPostingAreDeliveredOnceEachInOrderOnTheInterfaceThread)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 10000;
    // next holds, for each source, the number expected from it next. A gap or repeat counts as out
    // of order.
    std::vector<int> next(Threads, 0);
    int delivered = 0;
    int outOfOrder = 0;
    // The counters are plain ints: the subscriber runs on the interface thread, which offThread
    // checks, and WaitUntil reads them there too.
    int offThread = 0;
    const auto subscription = TITCMethodSubscription::For<TNumberMessage>([&](const TNumberMessage &message) {
        if (!Platform::TThread::IsInterfaceThread())
            ++offThread;
        if (message.Number != next[message.Source])
            ++outOfOrder;
        next[message.Source] = message.Number + 1;
        ++delivered;
    });
    ASSERT_TRUE(Subscribe(subscription));
    std::vector<std::thread> posters;
    for (int source = 0; source < Threads; ++source)
        posters.emplace_back([source] {
            for (int i = 0; i < PerThread; ++i)
                PostNumber(i, source);
        });
    // 4 × 10000 = 40000 messages. After the posters are joined, a last SendMessages delivers
    // anything still queued, and the counts must be exact.
    EXPECT_TRUE(WaitUntil([&] { return delivered >= Threads * PerThread; }, 30000));
    for (auto &poster : posters)
        poster.join();
    Manager->SendMessages();
    EXPECT_EQ(delivered, Threads * PerThread);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offThread, 0);
    for (int source = 0; source < Threads; ++source)
        EXPECT_EQ(next[source], PerThread);
}

TEST_F(ThreadToInterfaceCommTest, TheShutdownFreesTheManagersAndLaterPostsAreDropped)
{
    const auto subscription = Logger(QString());
    // Message 1 is still queued when the manager is freed, and it never reaches the subscriber
    // either.
    PostNumber(1); // still queued when the manager goes
    ASSERT_EQ(ResourceManager.ControllerCount(), 1);
    // section(u';', 2) keeps the text from the third ';' field on, which holds the manager's
    // description.
    EXPECT_EQ(ResourceManager.DescribeControllers().constFirst().section(u';', 2),
        QStringLiteral(" desc: Менеджер сообщений от потоков к интерфейсу"));
    ResourceManager.Finalize();
    // Events posted during the shutdown run here, after which no controller is left and the
    // manager's instance is null.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ResourceManager.ControllerCount(), 0);
    EXPECT_TRUE(ResourceManager.CanClose());
    EXPECT_EQ(TITCManager::Class().Instance, nullptr);
    // The creator's subscription outlives its manager, no longer listed.
    EXPECT_FALSE(IsSubscribed(subscription.get()));
    // Without a manager, Subscribe refuses and the post of 2 is dropped. PumpFor gives any
    // delivery 50 ms to show, and the Log stays empty.
    EXPECT_FALSE(Subscribe(subscription));
    PostNumber(2);
    PumpFor(50);
    EXPECT_TRUE(Log.isEmpty());
}
