/*
 * Implements WinInet-style HTTP calls on top of libcurl's multi interface. Handles form a chain: a
 * session holds the agent and proxy choice, a connection copies the session and adds host, port
 * and flags, and a request copies the connection. HttpSendRequestA builds one easy handle in the
 * request's own multi handle and pumps it until the headers are in; later reads pump it further,
 * writing body bytes straight into the caller's buffer and keeping any surplus in Body.
 * Process-wide limits and settings live in TGlobals under one mutex, and every call sets or clears
 * the thread-local error code through Fail or Ok.
 */
#include "platform/WinInet.h"

#include <QHash>
#include <QScopeGuard>

#include "platform/CurlLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

using TClock = std::chrono::steady_clock;

// Thread-local, so each thread's GetInetLastError sees only the outcome of its own last call.
thread_local quint32 LastInetError = 0;

// Records the code and returns false, so entry points can end with "return Fail(...)".
bool Fail(quint32 code)
{
    LastInetError = code;
    return false;
}

// Clears the code on success, so an earlier failure's code never outlives a call that worked.
bool Ok()
{
    LastInetError = 0;
    return true;
}

// Shared by every request in the process; SlotFreed is signalled when a per-server count drops,
// when the limit changes and when a request is aborted.
struct TGlobals
{
    std::mutex Lock;
    std::condition_variable SlotFreed;
    QHash<QByteArray, int> InUse; // requests under way per "host:port"
    // Setter clamps this to at least 1.
    int MaxPerServer = 20;
    QByteArray CAFile;
    // A read waits for the lower of this and its request's ReceiveMs.
    int StallMs = 1000;
};

TGlobals &Globals()
{
    // Created on first use and never freed, so the mutex stays valid for handles closed late in
    // process exit.
    static auto *globals = new TGlobals;
    return *globals;
}

// Reached only through a session or a URL check, which make sure it is open.
const Platform::TCurlLibrary &Curl()
{
    return *Platform::CurlLibrary();
}

} // namespace

// Tags each handle so As can check its type before a downcast.
enum class THandleKind { Session, Connection, Request };

struct TInetHandle
{
    explicit TInetHandle(THandleKind kind)
        : Kind(kind)
    { }
    // Virtual, so deleting through the base pointer in InternetCloseHandle runs TRequest's
    // cleanup.
    virtual ~TInetHandle() = default;
    THandleKind Kind;
};

namespace {

struct TSession : TInetHandle
{
    TSession()
        : TInetHandle(THandleKind::Session)
    { }
    QByteArray Agent;
    // The default leaves the proxy to libcurl's own reading of the environment.
    quint32 AccessType = INTERNET_OPEN_TYPE_PRECONFIG;
    QByteArray Proxy;
};

struct TConnection : TInetHandle
{
    TConnection()
        : TInetHandle(THandleKind::Connection)
    { }
    TSession Session; // a copy: handles close in any order
    QByteArray Host;
    int Port = 80;
    quint32 Flags = 0;
};

struct TRequest : TInetHandle
{
    TRequest()
        : TInetHandle(THandleKind::Request)
    { }
    // The easy handle is taken out of the multi handle before either is cleaned up; the slot is
    // released last, so a request waiting for this server can start.
    ~TRequest() override
    {
        if (Multi && Easy)
            Curl().multi_remove_handle(Multi, Easy);
        if (Easy)
            Curl().easy_cleanup(Easy);
        if (Multi)
            Curl().multi_cleanup(Multi);
        Curl().slist_free_all(HeaderList);
        ReleaseSlot();
    }
    // Safe to call twice: HoldsSlot guards the decrement, and waiters are notified after the lock
    // is dropped.
    void ReleaseSlot()
    {
        if (!HoldsSlot)
            return;
        TGlobals &g = Globals();
        {
            std::lock_guard lock(g.Lock);
            --g.InUse[ServerKey];
        }
        // One condition variable serves every server key, so all waiters are woken and each
        // re-checks its own count.
        g.SlotFreed.notify_all();
        HoldsSlot = false;
    }

    TConnection Connection;
    QByteArray Verb, Object;
    QList<QByteArray> Headers; // "Name: value"
    // Milliseconds; 60 s each unless InternetSetTimeouts changes them.
    int ConnectMs = 60000, ReceiveMs = 60000;

    CURL *Easy = nullptr;
    CURLM *Multi = nullptr;
    curl_slist *HeaderList = nullptr;
    QByteArray ServerKey;
    bool HoldsSlot = false;
    // Kept here because libcurl's POSTFIELDS option uses the pointer without copying the data.
    QByteArray PostBody;
    // libcurl writes its message text here; MapCurlError reads it to tell certificate failures
    // apart.
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    QByteArray RawHeaders;   // of the final response
    bool HeadersDone = false;
    int Status = 0;
    // Bytes from BodyPos to the end are unread; bytes before BodyPos were already handed out.
    QByteArray Body;         // received and not yet read
    qint64 BodyPos = 0;
    // Non-null only while InternetReadFileEx is inside Pump.
    char *Dest = nullptr;    // the buffer of the read waiting for data
    qint64 DestLeft = 0;
    bool Done = false;
    CURLcode Result = CURLE_OK;
    // Time of the last header or body bytes; both the send timeout and the read stall are measured
    // from it.
    TClock::time_point LastData;
    std::atomic<bool> Aborted { false };
    std::mutex MultiLock; // keeps Multi alive while Abort wakes it
};

// Called once per header line, status line and blank end line included. Example: "HTTP/1.1 100
// Continue", a blank line, then "HTTP/1.1 200 OK": the first block leaves HeadersDone false
// because its status is 100, the second status line clears RawHeaders, and its blank line ends the
// headers. Returning n tells libcurl every byte was taken.
size_t HeaderCallback(char *data, size_t size, size_t count, void *user)
{
    auto *r = static_cast<TRequest *>(user);
    const size_t n = size * count;
    QByteArray line(data, qsizetype(n));
    if (line.startsWith("HTTP/")) { // a new response (after 1xx): start over
        r->RawHeaders.clear();
        r->HeadersDone = false;
        // "HTTP/1.1  200 OK\r\n" simplifies to "HTTP/1.1 200 OK", so parts[1] is "200".
        const QList<QByteArray> parts = line.simplified().split(' ');
        r->Status = parts.size() > 1 ? parts[1].toInt() : 0;
    }
    if (line.trimmed().isEmpty()) {
        if (r->Status >= 200)
            r->HeadersDone = true;
    } else {
        // Lines are kept with their CR LF, status line first.
        r->RawHeaders += line;
    }
    r->LastData = TClock::now();
    return n;
}

size_t WriteCallback(char *data, size_t size, size_t count, void *user)
{
    auto *r = static_cast<TRequest *>(user);
    const size_t n = size * count;
    // Body data means the headers are over, whatever the header callback saw.
    r->HeadersDone = true;
    r->LastData = TClock::now();
    // Straight into the waiting read's buffer; only the rest is kept here.
    const size_t direct = std::min<size_t>(n, size_t(r->DestLeft));
    if (direct > 0) {
        std::memcpy(r->Dest, data, direct);
        r->Dest += direct;
        r->DestLeft -= qint64(direct);
    }
    if (direct < n) {
        // Drops the already-read prefix before appending, so Body holds only unread bytes.
        if (r->BodyPos > 0) {
            r->Body.remove(0, r->BodyPos);
            r->BodyPos = 0;
        }
        r->Body.append(data + direct, qsizetype(n - direct));
    }
    return n;
}

// libcurl reports every certificate check failure with one code, so that case searches the error
// text for the date or name cause.
quint32 MapCurlError(TRequest *r)
{
    switch (r->Result) {
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_UNSUPPORTED_PROTOCOL: // the scheme was checked: the answer is no HTTP
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_BAD_CONTENT_ENCODING:
        return ERROR_INTERNET_DECODING_FAILED;
    case CURLE_PEER_FAILED_VERIFICATION: {
        const QByteArray text = QByteArray(r->ErrorBuffer).toLower();
        if (text.contains("expired") || text.contains("not yet valid"))
            return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
        if (text.contains("subject") || text.contains("name") || text.contains("host"))
            return ERROR_INTERNET_SEC_CERT_CN_INVALID;
        return ERROR_INTERNET_INVALID_CA;
    }
    case CURLE_SSL_CACERT_BADFILE:
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    // Any result not listed becomes an internal error.
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Moves the transfer on for at most waitMs (less when something happens).
void Pump(TRequest *r, int waitMs)
{
    const TClock::time_point before = r->LastData;
    int running = 0;
    // One easy handle per multi handle, so any DONE message belongs to this request.
    Curl().multi_perform(r->Multi, &running);
    int left = 0;
    while (CURLMsg *msg = Curl().multi_info_read(r->Multi, &left)) {
        if (msg->msg == CURLMSG_DONE) {
            r->Done = true;
            r->Result = msg->data.result;
        }
    }
    // Something came: the caller looks at it before any wait.
    if (!r->Done && waitMs > 0 && !r->Aborted.load() && r->LastData == before)
        Curl().multi_poll(r->Multi, nullptr, 0, waitMs, nullptr);
}

qint64 MsSince(TClock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - t).count();
}

// Null for a null handle or the wrong kind, which lets each entry point reject a mismatched handle
// with one check.
template<class T> T *As(HINTERNET handle, THandleKind kind)
{
    return handle && handle->Kind == kind ? static_cast<T *>(handle) : nullptr;
}

// The request of a query or read: one that was sent.
TRequest *SentRequest(HINTERNET handle)
{
    auto *r = As<TRequest>(handle, THandleKind::Request);
    // Easy is set once HttpSendRequestA has created the transfer, even when the send then failed.
    if (r && r->Easy)
        return r;
    Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return nullptr;
}

// Waits for a free place among the requests to one server.
bool AcquireSlot(TRequest *r)
{
    TGlobals &g = Globals();
    // Example: host "example.org", port 443 gives the key "example.org:443".
    r->ServerKey = r->Connection.Host + ':' + QByteArray::number(r->Connection.Port);
    std::unique_lock lock(g.Lock);
    const auto deadline = TClock::now() + std::chrono::milliseconds(r->ConnectMs);
    // value() gives 0 for a server with nothing under way.
    while (g.InUse.value(r->ServerKey) >= g.MaxPerServer) {
        if (r->Aborted.load())
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        // Waits at most 100 ms at a time so an abort is noticed; the timeout only counts once the
        // deadline of ConnectMs has passed.
        if (g.SlotFreed.wait_until(lock, std::min(deadline, TClock::now() + std::chrono::milliseconds(100)))
                == std::cv_status::timeout
            && TClock::now() >= deadline)
            return Fail(ERROR_INTERNET_TIMEOUT);
    }
    ++g.InUse[r->ServerKey];
    // Tells the destructor to give the place back.
    r->HoldsSlot = true;
    return true;
}

} // namespace

quint32 GetInetLastError()
{
    return LastInetError;
}

HINTERNET InternetOpenA(const QByteArray &agent, quint32 accessType, const QByteArray &proxy)
{
    // libcurl is loaded here; every later call reaches it through handles made after this check.
    if (!Platform::CurlLibrary()) {
        Fail(ERROR_INTERNET_INTERNAL_ERROR); // libcurl missing: no network, said like any other failure
        return nullptr;
    }
    Globals();
    auto *s = new TSession;
    s->Agent = agent;
    s->AccessType = accessType;
    s->Proxy = proxy;
    Ok();
    return s;
}

HINTERNET InternetConnectA(HINTERNET session, const QByteArray &host, int port, quint32 flags)
{
    // The connection copies the session, so the session may be closed first.
    auto *s = As<TSession>(session, THandleKind::Session);
    if (!s) {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    auto *c = new TConnection;
    c->Session = *s;
    c->Host = host;
    c->Port = port;
    c->Flags = flags;
    Ok();
    return c;
}

HINTERNET HttpOpenRequestA(HINTERNET connection, const QByteArray &verb, const QByteArray &object, quint32 flags)
{
    auto *c = As<TConnection>(connection, THandleKind::Connection);
    if (!c) {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    auto *r = new TRequest;
    r->Connection = *c;
    // Request flags are added to the connection's; an empty verb becomes GET and an empty object
    // "/".
    r->Connection.Flags |= flags;
    r->Verb = verb.isEmpty() ? QByteArray("GET") : verb;
    r->Object = object.isEmpty() ? QByteArray("/") : object;
    Ok();
    return r;
}

bool HttpAddRequestHeadersA(HINTERNET request, const QByteArray &headers)
{
    auto *r = As<TRequest>(request, THandleKind::Request);
    if (!r)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // Example: "Accept: a\r\nX: 1" splits on LF and trimming drops the CR; a later "accept: b"
    // removes "Accept: a" because names compare case-insensitively. Lines with no colon, or
    // starting with one, are skipped.
    for (QByteArray line : headers.split('\n')) {
        line = line.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        r->Headers.removeIf([&](const QByteArray &h) { return h.left(h.indexOf(':')).trimmed().toLower() == name; });
        r->Headers.append(line);
    }
    return Ok();
}

bool InternetSetTimeouts(HINTERNET request, int connectMs, int receiveMs)
{
    auto *r = As<TRequest>(request, THandleKind::Request);
    if (!r)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // Zero or negative values become 1 ms.
    r->ConnectMs = std::max(connectMs, 1);
    r->ReceiveMs = std::max(receiveMs, 1);
    return Ok();
}

bool HttpSendRequestA(HINTERNET request, const QByteArray &body)
{
    auto *r = As<TRequest>(request, THandleKind::Request);
    if (!r)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // A request can be sent only once.
    if (r->Easy)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (r->Aborted.load())
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    // May block up to ConnectMs while this server is at its limit.
    if (!AcquireSlot(r))
        return false;
    TGlobals &g = Globals();
    const bool secure = r->Connection.Flags & INTERNET_FLAG_SECURE;
    QByteArray host = r->Connection.Host;
    // An IPv6 literal such as "::1" becomes "[::1]" for the URL.
    if (host.contains(':'))
        host = '[' + host + ']';
    const QByteArray url = (secure ? "https://" : "http://") + host + ':'
        + QByteArray::number(r->Connection.Port) + r->Object;

    CURL *e = Curl().easy_init();
    r->Easy = e;
    Curl().easy_setopt(e, CURLOPT_URL, url.constData());
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // 3xx responses are returned as they are.
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals, which calls on several threads need.
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, r->ErrorBuffer);
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r->ConnectMs));
    // Bounds how much one write callback delivers at a time.
    Curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
    Curl().easy_setopt(e, CURLOPT_USERAGENT, r->Connection.Session.Agent.constData());
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        // Under the lock because InternetSetCAFile may run on another thread.
        std::lock_guard lock(g.Lock);
        if (!g.CAFile.isEmpty())
            Curl().easy_setopt(e, CURLOPT_CAINFO, g.CAFile.constData());
    }
    switch (r->Connection.Session.AccessType) {
    case INTERNET_OPEN_TYPE_DIRECT:
        // An empty proxy string makes libcurl skip any proxy, the environment's included.
        Curl().easy_setopt(e, CURLOPT_PROXY, "");
        break;
    case INTERNET_OPEN_TYPE_PROXY:
        Curl().easy_setopt(e, CURLOPT_PROXY, r->Connection.Session.Proxy.constData());
        break;
    default: // libcurl reads the proxy variables itself
        break;
    }
    for (const QByteArray &h : r->Headers)
        r->HeaderList = Curl().slist_append(r->HeaderList, h.constData());
    // An empty "Expect:" stops libcurl from sending "Expect: 100-continue" with a body.
    r->HeaderList = Curl().slist_append(r->HeaderList, "Expect:");
    Curl().easy_setopt(e, CURLOPT_HTTPHEADER, r->HeaderList);
    // The body is used only for POST; verbs other than GET, HEAD and POST go out as a custom
    // request.
    if (r->Verb == "HEAD") {
        Curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r->Verb == "POST") {
        r->PostBody = body;
        Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r->PostBody.size()));
        Curl().easy_setopt(e, CURLOPT_POSTFIELDS, r->PostBody.constData());
    } else if (r->Verb != "GET") {
        Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, r->Verb.constData());
    }
    Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, HeaderCallback);
    Curl().easy_setopt(e, CURLOPT_HEADERDATA, r);
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteCallback);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, r);
    {
        // Created under MultiLock, so InternetAbortRequest sees either null or a finished handle.
        std::lock_guard lock(r->MultiLock);
        r->Multi = Curl().multi_init();
    }
    Curl().multi_add_handle(r->Multi, e);

    // The timeout below counts from the start of the transfer.
    r->LastData = TClock::now();
    while (!r->HeadersDone && !r->Done) {
        if (r->Aborted.load())
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        // With default timeouts the send gives up after 120 s without any bytes.
        if (MsSince(r->LastData) > qint64(r->ConnectMs) + r->ReceiveMs)
            return Fail(ERROR_INTERNET_TIMEOUT);
        Pump(r, 100);
    }
    // Once headers are in, the send succeeds even if the transfer later failed; that failure
    // surfaces on a read.
    if (!r->HeadersDone && r->Result != CURLE_OK)
        return Fail(MapCurlError(r));
    if (!r->HeadersDone && r->Status == 0)
        return Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return Ok();
}

bool HttpQueryStatusCode(HINTERNET request, int &code)
{
    TRequest *r = SentRequest(request);
    if (!r)
        return false;
    code = r->Status;
    return Ok();
}

bool HttpQueryRawHeaders(HINTERNET request, QByteArray &headers)
{
    TRequest *r = SentRequest(request);
    if (!r)
        return false;
    headers = r->RawHeaders;
    return Ok();
}

bool HttpQueryContentLength(HINTERNET request, qint64 &length)
{
    TRequest *r = SentRequest(request);
    if (!r)
        return false;
    // The first Content-Length line wins; "Content-Length: 1234\r" yields 1234, while a non-number
    // or negative value fails and a missing header gives ERROR_HTTP_HEADER_NOT_FOUND.
    for (const QByteArray &line : r->RawHeaders.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (!ok || value < 0)
            return Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        length = value;
        return Ok();
    }
    return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
}

bool InternetReadFile(HINTERNET request, char *buffer, qint64 size, qint64 &read)
{
    return InternetReadFileEx(request, buffer, size, size, read);
}

bool InternetReadFileEx(HINTERNET request, char *buffer, qint64 size, qint64 room, qint64 &read)
{
    read = 0;
    TRequest *r = SentRequest(request);
    if (!r)
        return false;
    // room is raised to at least size.
    room = std::max(room, size);
    // Example: the default 1000 ms with ReceiveMs 60000 gives 1000.
    const int stallMs = std::min(Globals().StallMs, r->ReceiveMs);
    const TClock::time_point start = TClock::now();
    qint64 filled = 0;
    const auto takeHeld = [&] {
        // Capped by room, so bytes beyond it stay in Body for the next read.
        const qint64 n = std::min(r->Body.size() - r->BodyPos, room - filled);
        if (n <= 0)
            return;
        std::memcpy(buffer + filled, r->Body.constData() + r->BodyPos, size_t(n));
        r->BodyPos += n;
        filled += n;
        if (r->BodyPos == r->Body.size()) {
            r->Body.resize(0);
            r->BodyPos = 0;
        }
    };
    takeHeld();
    // The transfer is only moved on here, so what it holds stays within what
    // one step delivers beyond the read.
    while (filled < size && !r->Done) {
        if (r->Aborted.load())
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        // A trickle is a stall too: what came within the stall time is given.
        if (MsSince(filled > 0 ? start : r->LastData) >= stallMs) {
            if (filled == 0)
                r->LastData = TClock::now(); // the next stall is counted anew
            break;
        }
        // The write callback fills the buffer directly while Pump runs.
        r->Dest = buffer + filled;
        r->DestLeft = room - filled;
        Pump(r, 50);
        // Recomputed because the callback advanced DestLeft.
        filled = room - r->DestLeft;
        r->Dest = nullptr;
        r->DestLeft = 0;
        takeHeld();
    }
    if (r->Aborted.load())
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    read = filled;
    // An error is reported only on a read that got nothing, so bytes received before a failure are
    // delivered first.
    if (filled == 0 && r->Done && r->Result != CURLE_OK)
        return Fail(MapCurlError(r));
    return Ok();
}

bool InternetBodyEnded(HINTERNET request)
{
    auto *r = As<TRequest>(request, THandleKind::Request);
    // True only after a successful end with nothing left in Body, which tells a 0-byte read at the
    // end from one after a stall.
    return r && r->Done && r->Result == CURLE_OK && r->Body.size() == r->BodyPos;
}

bool InternetCrackUrlA(const QByteArray &url, TUrlComponents &parts)
{
    if (!Platform::CurlLibrary())
        return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    Globals();
    CURLU *u = Curl().url();
    const auto cleanup = qScopeGuard([u] { Curl().url_cleanup(u); });
    // Any scheme is accepted by the parser so that an unknown one is reported as unrecognized
    // below, not as an invalid URL.
    if (Curl().url_set(u, CURLUPART_URL, url.constData(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK)
        return Fail(ERROR_INTERNET_INVALID_URL);
    auto get = [u](CURLUPart part, unsigned flags = 0) {
        char *text = nullptr;
        QByteArray value;
        // A part that is absent comes back empty.
        if (Curl().url_get(u, part, &text, flags) == CURLUE_OK && text)
            value = text;
        Curl().free(text);
        return value;
    };
    parts.Scheme = get(CURLUPART_SCHEME).toLower();
    if (parts.Scheme != "http" && parts.Scheme != "https")
        return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    parts.HostName = get(CURLUPART_HOST);
    if (parts.HostName.startsWith('[') && parts.HostName.endsWith(']'))
        parts.HostName = parts.HostName.mid(1, parts.HostName.size() - 2);
    if (parts.HostName.isEmpty())
        return Fail(ERROR_INTERNET_INVALID_URL);
    parts.UserName = get(CURLUPART_USER, CURLU_URLDECODE);
    parts.Password = get(CURLUPART_PASSWORD, CURLU_URLDECODE);
    // With no port in the URL, the scheme's default is returned.
    parts.Port = get(CURLUPART_PORT, CURLU_DEFAULT_PORT).toInt();
    parts.UrlPath = get(CURLUPART_PATH);
    const QByteArray query = get(CURLUPART_QUERY);
    const QByteArray fragment = get(CURLUPART_FRAGMENT);
    // Example: query "a=1" and fragment "x" give "?a=1#x".
    parts.ExtraInfo = (query.isEmpty() ? QByteArray() : '?' + query) + (fragment.isEmpty() ? QByteArray() : '#' + fragment);
    return Ok();
}

bool InternetCloseHandle(HINTERNET handle)
{
    if (!handle)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // For a request this frees the libcurl handles and its place among the server's requests.
    delete handle;
    return Ok();
}

void InternetAbortRequest(HINTERNET request)
{
    auto *r = As<TRequest>(request, THandleKind::Request);
    if (!r)
        return;
    // The flag is set first, so a Pump about to wait skips multi_poll.
    r->Aborted.store(true);
    std::lock_guard lock(r->MultiLock);
    if (r->Multi)
        Curl().multi_wakeup(r->Multi);
    // Wakes a request blocked in AcquireSlot so it sees the abort.
    Globals().SlotFreed.notify_all();
}

void InternetSetMaxConnectionsPerServer(int count)
{
    TGlobals &g = Globals();
    {
        std::lock_guard lock(g.Lock);
        g.MaxPerServer = std::max(count, 1);
    }
    // Waiters re-check their counts against the new limit.
    g.SlotFreed.notify_all();
}

void InternetSetCAFile(const QByteArray &path)
{
    TGlobals &g = Globals();
    std::lock_guard lock(g.Lock);
    // Only requests sent after this use the new file.
    g.CAFile = path;
}

void InternetSetReadStallMs(int ms)
{
    TGlobals &g = Globals();
    std::lock_guard lock(g.Lock);
    g.StallMs = std::max(ms, 1);
}

} // namespace Platform
