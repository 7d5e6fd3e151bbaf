/*
 * Drives TDownloadTaskWI downloads against a scripted local HTTP server and checks how each one
 * ends. The fixture creates the task manager before each test and shuts it down after. Download
 * starts one task, records whichever of OnSuccess or OnFailure fires into a TOutcome, and waits
 * for it. The tests cover status codes, redirect rules, a resumed short transfer, the request
 * headers sent, cancellation through the owner, and a run the manager gives up after its Timeout,
 * whose status messages are read through a TWIIPCHandler.
 */
#include "net/inetDownloaderWI.h"
#include "app/ResMgr.h"
#include "net/WIDLCommunication.h"
#include "net/inetTaskManager.h"
#include "platform/WinInet.h"
#include "support/EventWait.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace {

// What a task ended with, read in its completion handler.
struct TOutcome
{
    // Copied from the task's own fields at the moment a handler runs. Priority is taken with
    // load() because the task holds it atomically.
    bool Success = false;
    int Attempts = 0;
    int Redirects = 0;
    QByteArray ResultText;
    QByteArray Body;
    int Priority = 0;
};

// A download task that sets the test's Freed flag from its destructor, so a test can see the
// manager free it. The referenced flag must outlive the task.
class TLoggedTask : public TDownloadTaskWI
{
public:
    TLoggedTask(const QByteArray &url, QObject *owner, std::atomic<bool> &freed)
        : TDownloadTaskWI(url, owner)
        , Freed(freed)
    { }
    ~TLoggedTask() override { Freed.store(true); }
    std::atomic<bool> &Freed;
};

class DownloadTaskTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearProxyVariables();
        Platform::InternetSetReadStallMs(100);
        // Tasks cannot start without a manager (see StartOnlyFromNewAndNotWithoutAManager), so
        // each test gets its own, and TearDown shuts it down.
        ASSERT_NE(TTaskMgr::Create(), nullptr);
    }
    void TearDown() override { EXPECT_TRUE(TTaskMgr::Shutdown(5000)); }

    // Starts a download and waits for one of its handlers.
    std::optional<TOutcome> Download(const QByteArray &url, const std::function<void(TDownloadTaskWI &)> &setUp = {})
    {
        // Stays empty if no handler runs within the 30000 wait; callers check this with
        // ASSERT_TRUE(has_value()).
        std::optional<TOutcome> outcome;
        // Owner is the QObject the task is tied to; CancelTasksOf(&Owner) cancels by it in another
        // test.
        auto *task = new TDownloadTaskWI(url, &Owner);
        // A NetTimeout of 5 bounds each network wait, so failing cases that make four attempts
        // still end inside the 30000 wait.
        task->NetTimeout = 5;
        // setUp runs before the handlers are set and before Start, so a case can change Flags,
        // RedirectPolicy or ForceHTTP first.
        if (setUp)
            setUp(*task);
        // record(true) and record(false) build the two handlers. Each one copies the task's
        // Attempts, Redirects, ResultText, Body and Priority into outcome, which it captures by
        // reference.
        const auto record = [&outcome](bool success) {
            return [&outcome, success](TDownloadTaskWI *t) {
                outcome = TOutcome { success, t->Attempts, t->Redirects, t->ResultText, t->Body, t->Priority.load() };
            };
        };
        task->OnSuccess = record(true);
        task->OnFailure = record(false);
        EXPECT_TRUE(task->Start());
        WaitUntil([&] { return outcome.has_value(); }, 30000);
        return outcome;
    }

    TResourceManager ResourceManager;
    QObject Owner;
};

} // namespace

TEST_F(DownloadTaskTest, EndsAsEachServerBehaviourDemands)
{
    const QByteArray body = PatternBody(3000);
    // Lets the handler build absolute URLs with the server's own port. It is set right after
    // construction, before any download starts.
    TTestHttpServer *self = nullptr;
    // Counts answers to /short that carry no Range header; only the first of them is cut short.
    int drops = 0;
    TTestHttpServer server([&](const THttpRequest &r) -> THttpScript {
        const QByteArray path = r.Path;
        if (path == "/ok")
            return HttpAnswer("200 OK", body);
        if (path == "/500")
            return HttpAnswer("500 Internal Server Error", "no");
        if (path == "/404")
            return HttpAnswer("404 Not Found", "no");
        if (path == "/empty")
            return HttpAnswer("200 OK", {});
        // A reply that is not HTTP at all. The case expects each of four attempts to fail with an
        // invalid-server-response error.
        if (path == "/garbage")
            return { { "SPAM\r\n\r\n" } };
        // Redirects to itself. The task stops with Attempts 0 and reports a cyclic redirect.
        if (path == "/loop")
            return HttpAnswer("302 Found", {}, { "Location: /loop" });
        if (path.startsWith("/chain")) { // /chainN-M: N more hops, then /ok when M is 1
            // Example: for /chain5-1, left = "5" and end = "-1". Each answer is a relative 302 to
            // chain4-1, chain3-1 and so on. chain0-1 answers 200 with the body. For /chain6-1, the
            // sixth 302 (to chain0-1) is not followed, and its text ends the task.
            const int left = path.mid(6, path.indexOf('-') - 6).toInt();
            const QByteArray end = path.mid(path.indexOf('-'));
            if (left == 0)
                return end == "-1" ? HttpAnswer("200 OK", body) : HttpAnswer("500 Never", {});
            return HttpAnswer("302 Found", {}, { "Location: chain" + QByteArray::number(left - 1) + end });
        }
        // An absolute Location on the same server. The case sets dfPost, and one successful
        // attempt shows the 303 was followed.
        if (path == "/see-other")
            return HttpAnswer("303 See Other", {}, { "Location: " + self->Url("/ok") });
        // Same port, with the host written as localhost. RedirectPolicy 2 refuses it as another
        // domain, while the default policy follows it.
        if (path == "/elsewhere")
            return HttpAnswer("302 Found", {}, { "Location: http://localhost:" + QByteArray::number(self->Port()) + "/ok" });
        // An upper-case HTTPS scheme pointing at the plain HTTP port. With ForceHTTP set, the task
        // still reaches /ok with the body.
        if (path == "/secure")
            return HttpAnswer("302 Found", {}, { "Location: HTTPS://127.0.0.1:" + QByteArray::number(self->Port()) + "/ok" });
        if (path == "/short") { // the first answer drops after 1000 bytes
            const QByteArray head = HttpHead("200 OK", { "Content-Length: 3000", "Accept-Ranges: bytes" });
            // A resumed request gets bytes 999 to 2999 (2001 bytes). The first attempt kept bytes
            // 0 to 999, and Body must still equal the 3000-byte pattern, so the overlapping byte
            // is counted once.
            if (!r.Header("Range").isEmpty())
                return HttpAnswer("206 Partial Content", body.mid(999), { "Content-Range: bytes 999-2999/3000" });
            // drops++ == 0 holds only for the first request: it gets a head promising 3000 bytes
            // but only 1000 body bytes.
            return { { head + (drops++ == 0 ? body.left(1000) : body) } };
        }
        // Any unlisted path gets a 400, including a redirect target the task resolved to an
        // unexpected path.
        return HttpAnswer("400 Bad Request", {});
    });
    self = &server;
    // The server URL with an empty path; each case appends its own path.
    const QByteArray base = server.Url("");
    struct TCase
    {
        QByteArray Path;
        bool Success;
        int Attempts;
        QByteArray ResultText; // a leading "~" asks for a prefix only
        QByteArray Body;
        std::function<void(TDownloadTaskWI &)> SetUp;
    };
    // Attempts is 4 where the task retries (500, empty body, garbage). It is 1 for the 404 that
    // ResultText marks permanent. It is 0 where a redirect or an empty URL is refused before a
    // counted attempt.
    const QList<TCase> cases {
        { "/ok", true, 1, "2xx: HTTP/1.1 200 OK", body },
        { "/500", false, 4, "HTTP/1.1 500 Internal Server Error", "no" },
        { "/404", false, 1, "404 /permanent/: HTTP/1.1 404 Not Found", "no" },
        { "/empty", false, 4, "Failed: 2xx zero sized response", {} },
        { "/garbage", false, 4, "~SendRequest: 12152 ERROR_HTTP_INVALID_SERVER_RESPONSE", {} },
        { "/loop", false, 0, "3xx: cyclic or https with ForceHTTP redirect", {} },
        { "/chain5-1", true, 1, "2xx: HTTP/1.1 200 OK", body },
        { "/chain6-1", false, 0, "HTTP/1.1 302 Found " + base + "/chain0-1", {} },
        { "/see-other", true, 1, "2xx: HTTP/1.1 200 OK", body, [](TDownloadTaskWI &t) { t.Flags |= TDownloadTaskWI::dfPost; } },
        { "/elsewhere", false, 0, "3xx: redirect to another domain", {}, [](TDownloadTaskWI &t) { t.RedirectPolicy = 2; } },
        { "/elsewhere", true, 1, "2xx: HTTP/1.1 200 OK", body },
        { "/secure", true, 1, "2xx: HTTP/1.1 200 OK", body, [](TDownloadTaskWI &t) { t.ForceHTTP = true; } },
        { "/short", true, 2, "2xx: HTTP/1.1 200 OK", body },
        { "", false, 0, "empty URL!", {} },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Path.constData());
        // An empty Path gives an empty URL rather than base, so the task fails at once with "empty
        // URL!".
        const std::optional<TOutcome> outcome = Download(c.Path.isEmpty() ? QByteArray() : base + c.Path, c.SetUp);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->Success, c.Success);
        EXPECT_EQ(outcome->Attempts, c.Attempts);
        if (c.ResultText.startsWith('~'))
            EXPECT_TRUE(outcome->ResultText.startsWith(c.ResultText.mid(1))) << outcome->ResultText.constData();
        else
            EXPECT_EQ(outcome->ResultText, c.ResultText);
        EXPECT_EQ(outcome->Body, c.Body);
    }
    // The resumed attempt asked for the byte before the first missing one.
    QList<QByteArray> ranges;
    // Requests() holds every request from all the cases, so a single Range header shows that only
    // /short resumed, and only once.
    for (const THttpRequest &r : server.Requests())
        if (!r.Header("Range").isEmpty())
            ranges.append(r.Header("Range"));
    EXPECT_EQ(ranges, QList<QByteArray> { "bytes=999-" });
}

TEST_F(DownloadTaskTest, SendsItsHeadersAndARedirectRunsFirst)
{
    // A 301 to /to is followed once. The first request, the one to /from, is then checked for the
    // task's fixed header set.
    TTestHttpServer server([&](const THttpRequest &r) -> THttpScript {
        if (r.Path == "/from")
            return HttpAnswer("301 Moved", {}, { "Location: /to" });
        return HttpAnswer("200 OK", "x");
    });
    const std::optional<TOutcome> outcome = Download(server.Url("/from"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->Redirects, 1);
    // The priority the task reports in its handler when the test set none.
    EXPECT_EQ(outcome->Priority, -2147483647);
    const THttpRequest request = server.Requests().value(0);
    for (const auto &[name, value] : std::vector<std::pair<QByteArray, QByteArray>> {
             { "Accept-Charset", "windows-1251" },
             { "User-Agent", "Opera/9.80 (X11; Linux x86_64; U; ru) Presto/2.2.15 Version/10.10" },
             { "Accept-Encoding", "identity" }, { "Accept-Language", "en;ru-ru" }, { "Content-Type", "text/html" },
             { "Keep-Alive", "300" }, { "Connection", "keep-alive" } })
        EXPECT_EQ(request.Header(name), value) << name.constData();
}

TEST_F(DownloadTaskTest, CancellingTheOwnerAbortsTheRequestAndCallsNoHandler)
{
    std::atomic<bool> requested { false };
    TTestHttpServer server([&](const THttpRequest &) -> THttpScript {
        requested.store(true);
        // Sends a head promising 1000 bytes plus three of them, then pauses for 60000 before
        // anything more.
        return { { HttpHead("200 OK", { "Content-Length: 1000" }) + "abc" }, { "", 60000 } };
    });
    std::atomic<bool> freed { false };
    bool handled = false;
    auto *task = new TLoggedTask(server.Url("/stall"), &Owner, freed);
    // Thirty keeps the client's own timeouts from ending the transfer before the cancel does.
    task->NetTimeout = 30;
    task->OnSuccess = [&](TDownloadTaskWI *) { handled = true; };
    task->OnFailure = [&](TDownloadTaskWI *) { handled = true; };
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return requested.load(); }, 10000));
    // Gives the transfer 200 ms to get under way, so the cancel hits it mid-transfer.
    PumpFor(200);
    TaskMgr()->CancelTasksOf(&Owner);
    EXPECT_TRUE(WaitUntil([&] { return freed.load(); }, 10000));
    // A late handler call would show up within these further 200 ms.
    PumpFor(200);
    EXPECT_FALSE(handled);
}

// A run that makes no progress (the server takes the request and never
// answers) is given up when the task's Timeout has passed without library
// activity: the transfer's last words are wsTimedOut and "Thread timeout", the
// given-up run reports nothing after them, and the task is tried again. The
// manager's deadline clock is moved on instead of waiting ten minutes.
TEST_F(DownloadTaskTest, ARunWithoutProgressIsGivenUpWithThreadTimeoutAndTriedAgain)
{
    // The IPC manager must be registered before the handler can receive state and status messages.
    // The guard below frees the handler first, then the managers.
    RegisterManager(TWIIPCManager::Class());
    struct TMessage
    {
        qint64 Sender;
        int State; // -1 for a status text
        QString Status;
    };
    QList<TMessage> messages;
    // Held in an optional so the scope guard can destroy it before FreeManagers runs.
    std::optional<TWIIPCHandler> handler(std::in_place);
    handler->OnState = [&](qint64 sender, qint64 state) { messages.append({ sender, int(state), {} }); };
    handler->OnStatus = [&](qint64 sender, const QString &text) { messages.append({ sender, -1, text }); };
    const auto freeManagers = qScopeGuard([&] {
        handler.reset();
        FreeManagers();
    });

    std::atomic<int> requests { 0 };
    TTestHttpServer server([&](const THttpRequest &) -> THttpScript {
        // The first request is taken and left unanswered for 60000; every later request gets the
        // whole body.
        if (requests++ == 0)
            return { { "", 60000 } };
        return HttpAnswer("200 OK", "late but whole");
    });
    std::optional<TOutcome> outcome;
    auto *task = new TDownloadTaskWI(server.Url("/silent"), &Owner);
    task->NetTimeout = 30; // the client's own clocks stay out of the way
    task->OnSuccess = [&](TDownloadTaskWI *t) { outcome = TOutcome { true, t->Attempts, 0, t->ResultText, t->Body }; };
    task->OnFailure = [&](TDownloadTaskWI *t) { outcome = TOutcome { false, t->Attempts, 0, t->ResultText, t->Body }; };
    ASSERT_TRUE(task->Start());
    ASSERT_TRUE(WaitUntil([&] { return requests.load() == 1; }, 10000));
    PumpFor(300);
    EXPECT_EQ(task->Timeout.load(), 600); // a run's limit, as the task sets it
    ASSERT_FALSE(outcome.has_value());

    // 590 s pass on the manager's clock, 10 short of the 600 s limit, so no second request may
    // follow yet.
    TaskMgr()->SkipDeadlineClock(std::chrono::seconds(590));
    PumpFor(300);
    EXPECT_EQ(requests.load(), 1); // not yet: the limit is 600 s
    // Eleven more seconds make 601, past the limit. The run is given up, and the second attempt
    // succeeds.
    TaskMgr()->SkipDeadlineClock(std::chrono::seconds(11));
    ASSERT_TRUE(WaitUntil([&] { return outcome.has_value(); }, 10000));
    PumpFor(100);
    EXPECT_TRUE(outcome->Success);
    EXPECT_EQ(outcome->Attempts, 2);
    EXPECT_EQ(outcome->Body, "late but whole");

    // The first wsTimedOut message belongs to the transfer that was given up; its Sender picks out
    // that transfer's later messages.
    const auto timedOut = std::find_if(messages.begin(), messages.end(), [](const TMessage &m) { return m.State == wsTimedOut; });
    ASSERT_NE(timedOut, messages.end());
    const qint64 sender = timedOut->Sender;
    QList<TMessage> after;
    // Only that sender's messages count; messages from other senders may be interleaved.
    for (auto m = std::next(timedOut); m != messages.end(); ++m)
        if (m->Sender == sender)
            after.append(*m);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first().State, -1);
    EXPECT_EQ(after.first().Status, QStringLiteral("Thread timeout"));
    // Nothing of the aborted run: the next words are the new attempt's.
    for (const TMessage &m : after) {
        EXPECT_NE(m.State, wsFailed);
        // "borted" matches both "Aborted" and "aborted". The given-up run must not report its send
        // error or its abort after the timeout.
        EXPECT_FALSE(m.Status.contains(QStringLiteral("SendRequest")) || m.Status.contains(QStringLiteral("borted")))
            << m.Status.toStdString();
    }
    // The retry's completion comes from the same sender as the run that was given up.
    EXPECT_EQ(after.last().State, wsCompleted);
}
