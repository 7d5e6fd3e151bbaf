/*
 * Tests the download-message family. A TWIIPCSender posts url, proxy, state, length, received,
 * status and redirect messages, and these reach subscribers only through a registered
 * TWIIPCManager once Deliver flushes the posted events. TRecorder turns each callback of one
 * TWIIPCHandler into a log line of kind, sender identity and value. Each parameterized case
 * optionally registers the manager, builds the recorder and a base-class subscription, lets its
 * Act post messages, delivers them and compares the log with Expected. TearDown frees the managers
 * so a manager registered in one case is not there in the next.
 */
#include "app/ResMgr.h"
#include "app/Exceptions.h"
#include "net/WIDLCommunication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Records every download message that reaches a TWIIPCHandler.
class TRecorder
{
public:
    // Every callback is set when the recorder is built, and the handler's Subscribed result
    // depends on a manager already being registered at that moment.
    TRecorder()
    {
        // The name pointer is captured as is, so it must outlive the handler; the string literals
        // passed below do.
        const auto number = [this](const char *name) {
            return [this, name](qint64 sender, qint64 value) {
                Log.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(sender).arg(value));
            };
        };
        // Same as number, for the messages whose value is text.
        const auto text = [this](const char *name) {
            return [this, name](qint64 sender, const QString &value) {
                Log.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(sender).arg(value));
            };
        };
        Handler.OnContentLength = number("length");
        Handler.OnReceived = number("received");
        Handler.OnState = number("state");
        Handler.OnURL = text("url");
        Handler.OnStatus = text("status");
        Handler.OnRedirect = text("redirect");
        Handler.OnProxy = text("proxy");
    }
    TWIIPCHandler Handler;
    QStringList Log;
};

// Synchronously sends only the DeliverMessage events already posted, so every queued message
// reaches its subscribers before the test compares logs.
void Deliver()
{
    QCoreApplication::sendPostedEvents(nullptr, TITCCustomManager::DeliverMessage);
}

struct TFamilyCase
{
    const char *Name;
    bool WithManager;
    // Acts with a sender whose identity is its argument's; returns what a
    // plain TWIIPCMessage subscription and the handler should have seen.
    std::function<void(TWIIPCSender &)> Act;
    // Each entry is completed with QString::arg once the sender exists and its identity is known.
    QStringList Expected; // %1 stands for the sender's identity
};

// Lets gtest name a failing parameter by its Name instead of dumping the struct's bytes.
void PrintTo(const TFamilyCase &c, std::ostream *out)
{
    *out << c.Name;
}

class WIDLFamilyTest : public testing::TestWithParam<TFamilyCase>
{
protected:
    void TearDown() override { FreeManagers(); }
    TResourceManager ResourceManager;
};

} // namespace

// Runs first in its own process (each test runs alone): the counter starts there.
TEST(WIDLCommunication, SenderIdentitiesComeFromOneCounterFromMinus2147483647)
{
    const TWIIPCSender first;
    const TWIIPCSender second;
    EXPECT_EQ(first.Identity(), -2147483647);
    // The second sender takes the counter's next value.
    EXPECT_EQ(second.Identity(), -2147483646);
}

TEST(WIDLCommunication, ASenderIsActiveUntilCompletedFailedOrRedirected)
{
    // The sender's IsActive is expected to be false for wsCompleted and every later state up to
    // wsRedirected.
    for (quint8 state = wsUrlSet; state <= wsRedirected; ++state) {
        TWIIPCSender sender;
        sender.SendState(state); // no manager: dropped quietly
        EXPECT_EQ(sender.IsActive(), state < wsCompleted) << int(state);
    }
}

TEST_P(WIDLFamilyTest, Case)
{
    const TFamilyCase &c = GetParam();
    // Must come before the recorder is built, because its handler subscribes in the constructor.
    if (c.WithManager)
        RegisterManager(TWIIPCManager::Class());
    TRecorder recorder;
    EXPECT_EQ(recorder.Handler.Subscribed(), c.WithManager);
    // The family's base class matches none of its subclasses.
    QStringList baseLog;
    const auto base = TITCMethodSubscription::For<TWIIPCMessage, TWIIPCSubscription>(
        [&baseLog](const TWIIPCMessage &) { baseLog.append(QStringLiteral("base")); });
    // Subscribe reports false when no manager is registered.
    EXPECT_EQ(Subscribe(base), c.WithManager);
    TWIIPCSender sender;
    c.Act(sender);
    Deliver();
    QStringList expected;
    for (const QString &line : c.Expected)
        expected.append(line.arg(sender.Identity()));
    EXPECT_EQ(recorder.Log, expected);
    EXPECT_TRUE(baseLog.isEmpty());
}

// The last argument names each instantiation after its case's Name.
INSTANTIATE_TEST_SUITE_P(WIDLCommunication, WIDLFamilyTest,
    testing::Values(
        TFamilyCase { "EveryKindReachesItsCallback", true,
            [](TWIIPCSender &s) {
                s.SendURL(QStringLiteral("http://example.org/a"));
                s.SendProxy(QStringLiteral("direct"));
                // wsOpening shows up in the log as state 1.
                s.SendState(wsOpening);
                s.SendContentLength(1000);
                s.SendReceived(400);
                s.SendStatus(QStringLiteral("200 OK"));
                s.SendRedirect(QStringLiteral("http://example.org/b"));
                // wsRedirected shows up as state 9.
                s.SendState(wsRedirected);
            },
            { QStringLiteral("url %1 http://example.org/a"), QStringLiteral("proxy %1 direct"),
                QStringLiteral("state %1 1"), QStringLiteral("length %1 1000"), QStringLiteral("received %1 400"),
                QStringLiteral("status %1 200 OK"), QStringLiteral("redirect %1 http://example.org/b"),
                QStringLiteral("state %1 9") } },
        TFamilyCase { "AStateIsSentOnlyOnChange", true,
            [](TWIIPCSender &s) {
                s.SendState(wsUrlSet); // the state a sender starts with
                s.SendState(wsReceiving);
                // A repeat of the current state posts nothing.
                s.SendState(wsReceiving);
                s.SendState(wsCompleted);
            },
            { QStringLiteral("state %1 3"), QStringLiteral("state %1 7") } },
        TFamilyCase { "PostingWithoutAManagerDropsQuietly", false,
            [](TWIIPCSender &s) {
                s.SendURL(QStringLiteral("http://example.org/"));
                s.SendState(wsFailed);
            },
            {} },
        TFamilyCase { "ASecondManagerIsAnError", true,
            [](TWIIPCSender &s) {
                try {
                    // The throw from this second registration is caught below and its message
                    // posted as a status, so the log records the error text.
                    RegisterManager(TWIIPCManager::Class());
                    s.SendStatus(QStringLiteral("no error"));
                } catch (const Exception &e) {
                    s.SendStatus(e.Message());
                }
            },
            { QStringLiteral("status %1 Попытка создать второй TWIIPCManager") } },
        TFamilyCase { "AFreedManagerDropsLaterPosts", true,
            [](TWIIPCSender &s) {
                s.SendReceived(1); // queued, freed with the manager
                // Later posts find no manager and are dropped; the queued message is freed with
                // the instance.
                delete TWIIPCManager::Class().Instance;
                s.SendReceived(2);
            },
            {} }),
    [](const testing::TestParamInfo<TFamilyCase> &info) { return info.param.Name; });

TEST(WIDLCommunication, ADestroyedHandlerGetsNothingMore)
{
    TResourceManager resourceManager;
    RegisterManager(TWIIPCManager::Class());
    auto recorder = std::make_unique<TRecorder>();
    TWIIPCSender sender;
    // Queued while the handler still exists; destroying the recorder before delivery must remove
    // its subscription.
    sender.SendReceived(5);
    recorder.reset();
    Deliver(); // must not reach the freed handler
    // The count of 0 confirms the destroyed handler unsubscribed itself.
    EXPECT_EQ(TWIIPCManager::Class().Instance->SubscriptionCount(), 0);
    // A plain TEST has no TearDown, so the manager is freed here.
    FreeManagers();
}
