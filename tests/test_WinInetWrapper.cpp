/*
 * Tests TWinInetClass and the Platform Internet functions under it against a local TTestHttpServer
 * that plays scripted answers made of pieces, and against a TTestNginx instance for files, ranges
 * and TLS. NewClient builds a client with the download task's settings; TReports registers the
 * download-message manager before its handler exists, so the client's sender reports can be read
 * in order after Deliver. SetUp clears the proxy environment variables and sets a 100 ms read
 * stall before every fixture test. The cases cover headers, body framing and size limits,
 * resuming, partial reads, stalls, time limits, aborts, connect and URL errors, certificates,
 * proxies and the per-server connection limit.
 */
#include "net/WinInetWrapper.h"
#include "app/ResMgr.h"
#include "support/TestHttpServer.h"
#include "support/TestNginx.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// The download messages' manager, registered before any handler subscribes.
struct TDownloadMessages
{
    // ResourceManager is a member, so it is built before this body registers the manager.
    TDownloadMessages() { RegisterManager(TWIIPCManager::Class()); }
    TResourceManager ResourceManager;
};

// The reports of every sender, in order, as "kind value".
class TReports : TDownloadMessages
{
public:
    TReports()
    {
        Handler.OnState = [this](qint64, qint64 v) { Log.append("state " + QString::number(v)); };
        Handler.OnStatus = [this](qint64, const QString &v) { Log.append("status " + v); };
        Handler.OnURL = [this](qint64, const QString &v) { Log.append("url " + v); };
        Handler.OnProxy = [this](qint64, const QString &v) { Log.append("proxy " + v); };
        Handler.OnContentLength = [this](qint64, qint64 v) { Log.append("length " + QString::number(v)); };
        // Only the last progress value is kept, as received counts repeat; -1 means none arrived.
        Handler.OnReceived = [this](qint64, qint64 v) { Received = v; };
    }
    // Flushes the queued reports synchronously so Log is complete before it is checked.
    void Deliver() { QCoreApplication::sendPostedEvents(nullptr, TITCCustomManager::DeliverMessage); }
    TWIIPCHandler Handler;
    QStringList Log;
    qint64 Received = -1;
};

class WinInetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps a proxy variable from an earlier run or test from steering requests; the proxy
        // test sets http_proxy itself.
        ClearProxyVariables();
        Platform::InternetSetReadStallMs(100);
    }
    // A client set up as the download task sets it up.
    std::unique_ptr<TWinInetClass> NewClient(const QByteArray &url)
    {
        auto client = std::make_unique<TWinInetClass>();
        // Redirects are not followed, so a 302 comes back as its own status with its Location
        // header.
        client->AutoRedirect = false;
        // Access type 0 connects directly; the proxy test shows type 1 taking the proxy from the
        // environment.
        client->AccessType = 0;
        client->SetTimeouts(2000);
        client->SetConnectTimeout(2000);
        client->SetURL(url);
        return client;
    }
};

} // namespace

TEST(InetErrorText, DoublesTheSeparatorAfterAPrefixThatHasOne)
{
    // A prefix that already ends in ": " still gets ": " added, hence the doubled separator; a
    // known code adds its name and description.
    EXPECT_EQ(InetErrorText("InternetConnect: ", 12029),
        "InternetConnect: : 12029 ERROR_INTERNET_CANNOT_CONNECT - The attempt to connect to the server failed.");
    EXPECT_EQ(InetErrorText("SendRequest", 12002), "SendRequest: 12002 ERROR_INTERNET_TIMEOUT - The request has timed out.");
    // A code without a known name falls back to "Error code: " and the number.
    EXPECT_EQ(InetErrorText("Read(2):", 77), "Read(2):: Error code: 77");
    EXPECT_EQ(InetErrorText("X: ", 12175), "X: : 12175 ERROR_INTERNET_DECODING_FAILED - decompression of gzip/deflate stream failed");
}

TEST_F(WinInetTest, SendsTheHeaderBlockAndReadsAKnownLengthWithItsReportsInOrder)
{
    const QByteArray body = PatternBody(200000);
    TTestHttpServer server([&](const THttpRequest &) { return HttpAnswer("200 OK", body, { "Accept-Ranges: bytes" }); });
    TReports reports;
    // The reported url keeps the fragment, while the request line sent to the server drops it.
    auto client = NewClient(server.Url("/f.bin?x=1#frag"));
    client->RequestHeaders.SetHeader("User-Agent", "Agent/1");
    client->Execute();
    EXPECT_EQ(client->LastError, 0) << client->LastErrorText.constData();
    EXPECT_EQ(client->StatusCode, 200);
    EXPECT_EQ(client->StatusText, "HTTP/1.1 200 OK");
    EXPECT_TRUE(client->HasContentLength);
    EXPECT_EQ(client->Data, body);

    // value(0) yields an empty request when none arrived, so the checks below fail instead of
    // crashing.
    const THttpRequest request = server.Requests().value(0);
    EXPECT_EQ(request.Path, "/f.bin?x=1"); // the fragment never leaves
    // Headers the client adds by itself besides the User-Agent set above.
    for (const auto &[name, value] : std::vector<std::pair<QByteArray, QByteArray>> { { "Accept", "*/*" },
             { "Accept-Encoding", "identity" }, { "User-Agent", "Agent/1" }, { "Keep-Alive", "300" },
             { "Connection", "keep-alive" }, { "Content-Type", "text/html" } })
        EXPECT_EQ(request.Header(name), value) << name.constData();

    reports.Deliver();
    // wsUrlSet (0) is the sender's initial state, which it never repeats.
    const QStringList expected { "url " + QString::fromLatin1(server.Url("/f.bin?x=1#frag")), "proxy direct",
        "state 1", "state 2", "status HTTP/1.1 200 OK", "length 200000", "state 3", "state 4", "state 5",
        "state 7" };
    // Joined into single strings so a mismatch prints the whole sequence.
    EXPECT_EQ(reports.Log.join(" | ").toStdString(), expected.join(" | ").toStdString());
    // The last received report equals the full body length.
    EXPECT_EQ(reports.Received, 200000);
}

TEST_F(WinInetTest, ReadsEachKindOfBodyAndRefusesCutOrOversizedOnes)
{
    const QByteArray body = PatternBody(5000);
    struct TCase
    {
        const char *Name;
        THttpScript Script;
        qint64 LastError; // 0, or a code
        QByteArray Data;
    };
    // 1388 is hexadecimal for 5000, the body's length, framed as one chunk plus the closing zero
    // chunk.
    const QByteArray chunked = "1388\r\n" + body + "\r\n0\r\n\r\n";
    const QList<TCase> cases {
        { "length 0", HttpAnswer("200 OK", {}), 0, {} },
        { "chunked", { { HttpHead("200 OK", { "Transfer-Encoding: chunked" }) + chunked.left(3000) },
                         { chunked.mid(3000), 50 } }, 0, body },
        { "chunked, dropped before the last chunk",
            { { HttpHead("200 OK", { "Transfer-Encoding: chunked" }) + chunked.left(3000) } },
            Platform::ERROR_INTERNET_CONNECTION_ABORTED, {} },
        { "to the end, in pieces", { { HttpHead("200 OK") + body.left(100) }, { body.mid(100), 150 } }, 0, body },
        { "Content-Length above the limit", { { HttpHead("200 OK", { "Content-Length: 1000000000000" }) } },
            Platform::ERROR_HTTP_INVALID_SERVER_RESPONSE, {} },
        { "to the end above the limit", { { HttpHead("200 OK") + PatternBody(300000) } },
            Platform::ERROR_HTTP_INVALID_SERVER_RESPONSE, {} },
        { "garbage status line", { { "SPAM 12 what\r\n\r\nbody" } }, Platform::ERROR_HTTP_INVALID_SERVER_RESPONSE, {} },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh server per case, answering every request with the case's script.
        TTestHttpServer server([&](const THttpRequest &) { return c.Script; });
        auto client = NewClient(server.Url("/x"));
        // Above the 5000-byte bodies, below the two oversized cases.
        client->MaxBodySize = 100000;
        client->Execute();
        EXPECT_EQ(client->LastError, c.LastError) << client->LastErrorText.constData();
        EXPECT_EQ(client->Data, c.Data);
    }
}

TEST_F(WinInetTest, ResumesFromTheLastHeldByteOnlyWhenTheRangeAnswerFits)
{
    const QByteArray body = PatternBody(5000);
    // Same length as body, but the pattern starts one byte later.
    const QByteArray other = PatternBody(5001).mid(1);
    struct TCase
    {
        const char *Name;
        std::function<THttpScript(const THttpRequest &)> RangeAnswer;
    };
    // Only the first answer matches what was asked; for the other three the client must still end
    // with the whole body.
    const QList<TCase> cases {
        { "206 as asked", [&](const THttpRequest &) {
              return HttpAnswer("206 Partial Content", body.mid(999), { "Content-Range: bytes 999-4999/5000" });
          } },
        { "200 with the whole body", [&](const THttpRequest &) { return HttpAnswer("200 OK", body); } },
        { "206 at another offset", [&](const THttpRequest &) {
              return HttpAnswer("206 Partial Content", body.mid(0), { "Content-Range: bytes 0-4999/5000" });
          } },
        { "206 of another body", [&](const THttpRequest &) {
              return HttpAnswer("206 Partial Content", other.mid(999), { "Content-Range: bytes 999-4999/5000" });
          } },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        int plain = 0;
        TTestHttpServer server([&](const THttpRequest &r) -> THttpScript {
            if (!r.Header("Range").isEmpty())
                return c.RangeAnswer(r);
            // The first answer drops after 1000 bytes; later plain ones are whole.
            const QByteArray head = HttpHead("200 OK", { "Content-Length: 5000", "Accept-Ranges: bytes" });
            // plain counts the plain requests, so only the first one is cut.
            return { { head + (plain++ == 0 ? body.left(1000) : body) } };
        });
        auto client = NewClient(server.Url("/f"));
        client->Execute();
        // The bytes that arrived before the drop are kept in Data.
        EXPECT_EQ(client->Data, body.left(1000));
        // Held Data survives ResetRequest, which lets the second Execute resume.
        client->ResetRequest();
        client->Execute();
        EXPECT_EQ(client->LastError, 0) << client->LastErrorText.constData();
        EXPECT_EQ(client->Data, body);
        // Even a resume answered with 206 is reported as 200.
        EXPECT_EQ(client->StatusCode, 200);
        const QList<THttpRequest> requests = server.Requests();
        ASSERT_GE(requests.size(), 3);
        // The range restarts at byte 999, the last of the 1000 held, not at the first missing one.
        EXPECT_EQ(requests[2].Header("Range"), "bytes=999-");
    }
}

// Below the client: a read takes beyond the asked count what has arrived, up to
// its room and never more, and the bytes come whole and in order.
TEST_F(WinInetTest, AReadTakesWhatHasArrivedUpToItsRoom)
{
    using namespace Platform;
    // 1 MiB, so the body spans many reads.
    const QByteArray body = PatternBody(1 << 20);
    TTestHttpServer server([&](const THttpRequest &) { return HttpAnswer("200 OK", body); });
    HINTERNET session = InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, {});
    HINTERNET connection = InternetConnectA(session, "127.0.0.1", server.Port(), 0);
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/", 0);
    ASSERT_TRUE(HttpSendRequestA(request, {}));
    QByteArray data;
    qint64 most = 0;
    QElapsedTimer timer;
    timer.start();
    // Stops at the body's end or after 10 seconds.
    for (int i = 0; !InternetBodyEnded(request) && timer.elapsed() < 10000; ++i) {
        // Alternates a 1000-byte and a 300000-byte room.
        const qint64 room = i % 2 ? 1000 : 300000;
        QByteArray piece(room, Qt::Uninitialized);
        qint64 got = 0;
        // Asks for at least 1 byte, with room as the upper bound.
        ASSERT_TRUE(InternetReadFileEx(request, piece.data(), 1, room, got));
        ASSERT_LE(got, room);
        most = std::max(most, got);
        data += piece.left(got);
    }
    EXPECT_EQ(data, body);
    EXPECT_GT(most, 1000); // more than asked, in one go
    for (HINTERNET handle : { request, connection, session })
        InternetCloseHandle(handle);
}

TEST_F(WinInetTest, AStallEndsAKnownLengthShortAndATrickleMeetsTheTimeLimit)
{
    const QByteArray body = PatternBody(1000);
    {
        TTestHttpServer server([&](const THttpRequest &) -> THttpScript {
            // 100 bytes of the promised 1000, then a 60 second pause in the script.
            return { { HttpHead("200 OK", { "Content-Length: 1000" }) + body.left(100) }, { "", 60000 } };
        });
        auto client = NewClient(server.Url("/stall"));
        // With 400 ms timeouts the stalled read gives up and Execute ends without an error.
        client->SetTimeouts(400);
        client->Execute();
        EXPECT_EQ(client->LastError, 0);
        EXPECT_EQ(client->Data, body.left(100)); // the task sees the short size
    }
    {
        THttpScript trickle { { HttpHead("200 OK", { "Content-Length: 1000" }) } };
        // 100 one-byte pieces, each with 50 in the script, far longer than MaxExecuteMs.
        for (int i = 0; i < 100; ++i)
            trickle.append({ body.mid(i, 1), 50 });
        TTestHttpServer server([&](const THttpRequest &) { return trickle; });
        auto client = NewClient(server.Url("/trickle"));
        client->MaxExecuteMs = 600;
        QElapsedTimer timer;
        timer.start();
        client->Execute();
        EXPECT_LT(timer.elapsed(), 4000);
        EXPECT_EQ(client->LastError, Platform::ERROR_INTERNET_TIMEOUT);
        // "Execute time limit: " gets the doubled separator shown in InetErrorText.
        EXPECT_TRUE(client->LastErrorText.startsWith("Execute time limit: : 12002")) << client->LastErrorText.constData();
    }
}

TEST_F(WinInetTest, AbortFromAnotherThreadEndsAStalledRead)
{
    TTestHttpServer server([&](const THttpRequest &) -> THttpScript {
        return { { HttpHead("200 OK", { "Content-Length: 1000" }) + "abc" }, { "", 60000 } };
    });
    auto client = NewClient(server.Url("/stall"));
    // Long enough that only Abort can end the read within the 5 seconds checked.
    client->SetTimeouts(30000);
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Called on another thread while Execute is blocked in the stalled read.
        client->Abort();
    });
    QElapsedTimer timer;
    timer.start();
    client->Execute();
    aborter.join();
    EXPECT_LT(timer.elapsed(), 5000);
    // An abort reports -1 and the text "Aborted".
    EXPECT_EQ(client->LastError, -1);
    EXPECT_EQ(client->LastErrorText, "Aborted");
}

TEST_F(WinInetTest, SkippedStatusesLeaveDataAndTheSameUrlKeepsItsSender)
{
    TTestHttpServer server([&](const THttpRequest &) { return HttpAnswer("404 Not Found", "missing"); });
    auto client = NewClient(server.Url("/a"));
    const qint32 identity = client->Sender()->Identity();
    client->SetURL(server.Url("/a"));
    // Setting the same URL again keeps the sender, and with it its identity.
    EXPECT_EQ(client->Sender()->Identity(), identity);
    client->Data = "kept";
    // A status in SkipResponses leaves Data as it was.
    client->SkipResponses = { 404 };
    client->Execute();
    EXPECT_EQ(client->StatusCode, 404);
    EXPECT_EQ(client->Data, "kept");
    client->SetURL(server.Url("/b"));
    // A different URL gets a new sender.
    EXPECT_NE(client->Sender()->Identity(), identity);
}

TEST_F(WinInetTest, FailuresBeforeAnyAnswerCarryTheirCodeAndText)
{
    // The server is destroyed at the end of the block, leaving a port with nothing listening.
    int closedPort = 0;
    {
        TTestHttpServer server([](const THttpRequest &) { return THttpScript {}; });
        closedPort = server.Port();
    }
    struct TCase
    {
        QByteArray Url;
        qint64 Error;
        QByteArray TextStart;
    };
    for (const TCase &c : QList<TCase> {
             { "http://127.0.0.1:" + QByteArray::number(closedPort) + "/", Platform::ERROR_INTERNET_CANNOT_CONNECT,
                 "SendRequest: 12029 ERROR_INTERNET_CANNOT_CONNECT" },
             { "file:///etc/passwd", Platform::ERROR_INTERNET_UNRECOGNIZED_SCHEME,
                 "Internet URL parsing: : 12006 ERROR_INTERNET_UNRECOGNIZED_SCHEME" },
             { "ftp://127.0.0.1/x", Platform::ERROR_INTERNET_UNRECOGNIZED_SCHEME, "Internet URL parsing: : 12006" },
         }) {
        SCOPED_TRACE(c.Url.constData());
        auto client = NewClient(c.Url);
        client->Execute();
        EXPECT_EQ(client->LastError, c.Error);
        // ResultText begins with the step that failed and the code's text.
        EXPECT_TRUE(client->ResultText().startsWith(c.TextStart)) << client->ResultText().constData();
        // No answer arrived, so StatusCode stays 0.
        EXPECT_EQ(client->StatusCode, 0);
    }
}

TEST_F(WinInetTest, ServesFilesRangesAndMissingOnesFromNginx)
{
    TTestNginx nginx;
    ASSERT_TRUE(nginx.Running());
    const QByteArray body = PatternBody(300000);
    nginx.AddFile("file.bin", body);
    struct TCase
    {
        QByteArray Path;
        QByteArray Held; // bytes a dropped attempt left
        int Status;
        QByteArray Data;
    };
    // The second case starts with 1000 held bytes and must still end with the whole file.
    for (const TCase &c : QList<TCase> { { "/file.bin", {}, 200, body }, { "/file.bin", body.left(1000), 200, body },
             { "/missing", {}, 404, {} }, { "/moved", {}, 302, {} } }) {
        SCOPED_TRACE(c.Path.constData());
        auto client = NewClient(nginx.Url(c.Path));
        client->Data = c.Held;
        client->Execute();
        EXPECT_EQ(client->LastError, 0) << client->LastErrorText.constData();
        EXPECT_EQ(client->StatusCode, c.Status);
        if (c.Status == 200)
            EXPECT_EQ(client->Data, c.Data);
        if (c.Status == 302)
            EXPECT_TRUE(client->ResponseHeader("Location").endsWith("/file.bin"));
    }
}

TEST_F(WinInetTest, VerifiesCertificateAuthorityDatesAndNames)
{
    const QByteArray tls = QUARVEL_TEST_DATA "/tls/";
    QList<TTestNginx::TTls> certificates;
    for (const char *name : { "trusted", "untrusted", "expired", "wrong-name" })
        certificates.append({ tls + name + ".pem", tls + name + ".key" });
    // nginx.Tls lists one port per certificate, in the same order.
    TTestNginx nginx(certificates);
    ASSERT_TRUE(nginx.Running());
    nginx.AddFile("secret.txt", "secret");
    // Set for every request below and cleared at the end so later tests use the default.
    Platform::InternetSetCAFile(tls + "test-ca.pem");
    const QList<qint64> expected { 0, Platform::ERROR_INTERNET_INVALID_CA, Platform::ERROR_INTERNET_SEC_CERT_DATE_INVALID,
        Platform::ERROR_INTERNET_SEC_CERT_CN_INVALID };
    for (int i = 0; i < certificates.size(); ++i) {
        SCOPED_TRACE(certificates[i].Certificate.constData());
        auto client = NewClient("https://127.0.0.1:" + QByteArray::number(nginx.Tls[i].Port) + "/secret.txt");
        client->Execute();
        EXPECT_EQ(client->LastError, expected[i]) << client->LastErrorText.constData();
        EXPECT_EQ(client->Data, expected[i] == 0 ? QByteArray("secret") : QByteArray());
    }
    Platform::InternetSetCAFile({});
}

TEST_F(WinInetTest, TheSystemAccessTypeTakesTheProxyFromTheEnvironment)
{
    TTestHttpServer proxy([](const THttpRequest &) { return HttpAnswer("200 OK", "via proxy"); });
    TTestHttpServer target([](const THttpRequest &) { return HttpAnswer("200 OK", "direct"); });
    ::setenv("http_proxy", proxy.Url("").constData(), 1);
    struct TCase
    {
        quint8 AccessType;
        QByteArray Url, Data;
    };
    // Access type 1 goes through the proxy even for an unresolvable host; type 0 ignores
    // http_proxy.
    for (const TCase &c : QList<TCase> { { 1, "http://proxied.test/x", "via proxy" }, { 0, target.Url("/x"), "direct" } }) {
        SCOPED_TRACE(int(c.AccessType));
        TWinInetClass client;
        client.AccessType = c.AccessType;
        client.SetTimeouts(2000);
        client.SetURL(c.Url);
        client.Execute();
        EXPECT_EQ(client.Data, c.Data) << client.ResultText().constData();
    }
    EXPECT_EQ(proxy.Requests().value(0).Path, "http://proxied.test/x");
    ClearProxyVariables();
}

TEST_F(WinInetTest, RequestsToOneServerWaitForAFreePlace)
{
    std::atomic<int> inside { 0 }, most { 0 };
    TTestHttpServer server([&](const THttpRequest &) {
        const int now = ++inside;
        // Raises most to now unless another thread already stored a larger value.
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) { }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        --inside;
        return HttpAnswer("200 OK", "x");
    });
    // Made first: creating a client sets the process-wide limit to its own.
    std::vector<std::unique_ptr<TWinInetClass>> clients;
    for (int i = 0; i < 5; ++i)
        clients.push_back(NewClient(server.Url("/x")));
    // Set after the clients exist, since creating one resets the limit.
    Platform::InternetSetMaxConnectionsPerServer(2);
    std::vector<std::thread> threads;
    std::atomic<int> bodies { 0 };
    for (auto &client : clients)
        threads.emplace_back([&bodies, c = client.get()] {
            c->Execute();
            bodies += c->Data == "x";
        });
    for (std::thread &t : threads)
        t.join();
    // Restored so later tests are not limited to 2.
    Platform::InternetSetMaxConnectionsPerServer(20);
    EXPECT_EQ(bodies, 5);
    // Exactly 2 at once: the limit was reached and never exceeded.
    EXPECT_EQ(most, 2);
}
