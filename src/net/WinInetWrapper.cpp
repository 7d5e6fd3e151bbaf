/*
 * A blocking HTTP client over a WinInet-style API. SetURL parses the address and starts a new
 * progress sender; EnsureRequest lazily opens the session, connection and request handles and
 * sends the request. Execute then reads the status and length and fills Data through one of three
 * readers: a known length, an unsized or chunked body, or a resumed partial body. Errors are kept
 * in LastError and LastErrorText and echoed as status lines, and every state change passes through
 * the TWIIPCSender for the download list. Abort and GiveUp are built for another thread:
 * FHandleLock guards the request handle, and the atomic Aborted flag is checked between steps.
 */
#include "net/WinInetWrapper.h"
#include "net/HTTPResponseCodes.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <thread>

using namespace Platform;

namespace {

using TClock = std::chrono::steady_clock;

// Maps error codes to text; built once on first use.
const QHash<qint64, const char *> &WinInetTable()
{
    static const QHash<qint64, const char *> table {
        { 12001, "ERROR_INTERNET_OUT_OF_HANDLES - No more handles could be generated at this time." },
        { 12002, "ERROR_INTERNET_TIMEOUT - The request has timed out." },
        { 12003, "ERROR_INTERNET_EXTENDED_ERROR - An extended error was returned from the server. This is typically "
                 "a string or buffer containing a verbose error message. Call InternetGetLastResponseInfo to "
                 "retrieve the error text." },
        { 12004, "ERROR_INTERNET_INTERNAL_ERROR - An internal error has occurred." },
        { 12005, "ERROR_INTERNET_INVALID_URL - The URL is invalid." },
        { 12006, "ERROR_INTERNET_UNRECOGNIZED_SCHEME - The URL scheme could not be recognized, or is not supported." },
        { 12007, "ERROR_INTERNET_NAME_NOT_RESOLVED - The server name could not be resolved." },
        { 12008, "ERROR_INTERNET_PROTOCOL_NOT_FOUND - The requested protocol could not be located." },
        { 12009, "ERROR_INTERNET_INVALID_OPTION - A request to InternetQueryOption or InternetSetOption specified an "
                 "invalid option value." },
        { 12010, "ERROR_INTERNET_BAD_OPTION_LENGTH - The length of an option supplied to InternetQueryOption or "
                 "InternetSetOption is incorrect for the type of option specified." },
        { 12011, "ERROR_INTERNET_OPTION_NOT_SETTABLE - The request option cannot be set, only queried." },
        { 12012, "ERROR_INTERNET_SHUTDOWN - The Win32 Internet function support is being shut down or unloaded." },
        { 12013, "ERROR_INTERNET_INCORRECT_USER_NAME - The request to connect and log on to an FTP server could not "
                 "be completed because the supplied user name is incorrect." },
        { 12014, "ERROR_INTERNET_INCORRECT_PASSWORD - The request to connect and log on to an FTP server could not "
                 "be completed because the supplied password is incorrect." },
        { 12015, "ERROR_INTERNET_LOGIN_FAILURE - The request to connect to and log on to an FTP server failed." },
        { 12016, "ERROR_INTERNET_INVALID_OPERATION - The requested operation is invalid." },
        { 12017, "ERROR_INTERNET_OPERATION_CANCELLED - The operation was canceled, usually because the handle on "
                 "which the request was operating was closed before the operation completed." },
        { 12018, "ERROR_INTERNET_INCORRECT_HANDLE_TYPE - The type of handle supplied is incorrect for this "
                 "operation." },
        { 12019, "ERROR_INTERNET_INCORRECT_HANDLE_STATE - The requested operation cannot be carried out because the "
                 "handle supplied is not in the correct state." },
        { 12020, "ERROR_INTERNET_NOT_PROXY_REQUEST - The request cannot be made via a proxy." },
        { 12021, "ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND - A required registry value could not be located." },
        { 12022, "ERROR_INTERNET_BAD_REGISTRY_PARAMETER - A required registry value was located but is an incorrect "
                 "type or has an invalid value." },
        { 12023, "ERROR_INTERNET_NO_DIRECT_ACCESS - Direct network access cannot be made at this time." },
        { 12024, "ERROR_INTERNET_NO_CONTEXT - An asynchronous request could not be made because a zero context "
                 "value was supplied." },
        { 12025, "ERROR_INTERNET_NO_CALLBACK - An asynchronous request could not be made because a callback "
                 "function has not been set." },
        { 12026, "ERROR_INTERNET_REQUEST_PENDING - The required operation could not be completed because one or "
                 "more requests are pending." },
        { 12027, "ERROR_INTERNET_INCORRECT_FORMAT - The format of the request is invalid." },
        { 12028, "ERROR_INTERNET_ITEM_NOT_FOUND - The requested item could not be located." },
        { 12029, "ERROR_INTERNET_CANNOT_CONNECT - The attempt to connect to the server failed." },
        { 12030, "ERROR_INTERNET_CONNECTION_ABORTED - The connection with the server has been terminated." },
        { 12031, "ERROR_INTERNET_CONNECTION_RESET - The connection with the server has been reset." },
        { 12032, "ERROR_INTERNET_FORCE_RETRY - The Win32 Internet function needs to redo the request." },
        { 12033, "ERROR_INTERNET_INVALID_PROXY_REQUEST - The request to the proxy was invalid." },
        { 12036, "ERROR_INTERNET_HANDLE_EXISTS - The request failed because the handle already exists." },
        { 12037, "ERROR_INTERNET_SEC_CERT_DATE_INVALID - SSL certificate date that was received from the server is "
                 "bad. The certificate is expired." },
        { 12038, "ERROR_INTERNET_SEC_CERT_CN_INVALID - SSL certificate common name (host name field) is incorrect." },
        { 12039, "ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR - The application is moving from a non-SSL to an SSL "
                 "connection because of a redirect." },
        { 12040, "ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR - The application is moving from an SSL to an non-SSL "
                 "connection because of a redirect." },
        { 12041, "ERROR_INTERNET_MIXED_SECURITY - The content is not entirely secure. Some of the content being "
                 "viewed may have come from unsecured servers." },
        { 12042, "ERROR_INTERNET_CHG_POST_IS_NON_SECURE - The application is posting and attempting to change "
                 "multiple lines of text on a server that is not secure." },
        { 12043, "ERROR_INTERNET_POST_IS_NON_SECURE - The application is posting data to a server that is not "
                 "secure." },
        { 12110, "ERROR_FTP_TRANSFER_IN_PROGRESS - The requested operation cannot be made on the FTP session handle "
                 "because an operation is already in progress." },
        { 12111, "ERROR_FTP_DROPPED - The FTP operation was not completed because the session was aborted." },
        { 12130, "ERROR_GOPHER_PROTOCOL_ERROR - An error was detected while parsing data returned from the Gopher "
                 "server." },
        { 12131, "ERROR_GOPHER_NOT_FILE - The request must be made for a file locator." },
        { 12132, "ERROR_GOPHER_DATA_ERROR - An error was detected while receiving data from the Gopher server." },
        { 12133, "ERROR_GOPHER_END_OF_DATA - The end of the data has been reached." },
        { 12134, "ERROR_GOPHER_INVALID_LOCATOR - The supplied locator is not valid." },
        { 12135, "ERROR_GOPHER_INCORRECT_LOCATOR_TYPE - The type of the locator is not correct for this "
                 "operation." },
        { 12136, "ERROR_GOPHER_NOT_GOPHER_PLUS - The requested operation can be made only against a Gopher+ server, "
                 "or with a locator that specifies a Gopher+ operation." },
        { 12137, "ERROR_GOPHER_ATTRIBUTE_NOT_FOUND - The requested attribute could not be located." },
        { 12138, "ERROR_GOPHER_UNKNOWN_LOCATOR - The locator type is unknown." },
        { 12150, "ERROR_HTTP_HEADER_NOT_FOUND - The requested header could not be located." },
        { 12151, "ERROR_HTTP_DOWNLEVEL_SERVER - The server did not return any headers." },
        { 12152, "ERROR_HTTP_INVALID_SERVER_RESPONSE - The server response could not be parsed." },
        { 12153, "ERROR_HTTP_INVALID_HEADER - The supplied header is invalid." },
        { 12154, "ERROR_HTTP_INVALID_QUERY_REQUEST - The request made to HttpQueryInfo is invalid." },
        { 12155, "ERROR_HTTP_HEADER_ALREADY_EXISTS - The header could not be added because it already exists." },
        { 12156, "ERROR_HTTP_REDIRECT_FAILED - The redirection failed because either the scheme changed (for "
                 "example, HTTP to FTP) or all attempts made to redirect failed (default is five attempts)." },
        { 12175, "ERROR_INTERNET_DECODING_FAILED - decompression of gzip/deflate stream failed" },
        // Certificates are verified here, so these come too.
        { 12045, "ERROR_INTERNET_INVALID_CA - The function is unfamiliar with the Certificate Authority that "
                 "generated the server's certificate." },
        { 12157, "ERROR_INTERNET_SECURITY_CHANNEL_ERROR - The application experienced an internal error loading the "
                 "SSL libraries." },
    };
    return table;
}

qint64 MsSince(TClock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - t).count();
}

} // namespace

QByteArray InetErrorText(const QByteArray &prefix, qint64 code)
{
    // No system message texts exist for these codes here: the table speaks.
    const char *entry = WinInetTable().value(code, nullptr);
    // For code 12002 and prefix "X" the result is "X: 12002 ERROR_INTERNET_TIMEOUT - ...", and for
    // an unlisted code 99 it is "X: Error code: 99".
    const QByteArray detail = entry ? QByteArray::number(code) + ' ' + entry : "Error code: " + QByteArray::number(code);
    return prefix + ": " + detail;
}

TWinInetClass::TWinInetClass()
{
    // The identity encoding asks for an uncompressed body, so the bytes read match the announced
    // Content-Length.
    RequestHeaders.SetHeaderByIndex(hiAccept, "*/*");
    RequestHeaders.SetHeaderByIndex(hiAcceptEncoding, "identity");
    InternetSetMaxConnectionsPerServer(MaxConnections);
}

TWinInetClass::~TWinInetClass()
{
    // Closing reports disconnecting and disconnected while the transfer is active; a transfer
    // still active after that is reported failed so its row does not stay open.
    CloseHandles();
    if (FSender && FSender->IsActive())
        FSender->SendState(wsFailed);
}

// ---- errors and reports

void TWinInetClass::SetError(const QByteArray &prefix)
{
    SetOwnError(GetInetLastError(), InetErrorText(prefix, GetInetLastError()));
}

void TWinInetClass::SetOwnError(qint64 code, const QByteArray &text)
{
    LastError = code;
    LastErrorText = text;
    // Every error also reaches the download list as a status line.
    if (FSender)
        FSender->SendStatus(QString::fromLatin1(LastErrorText));
}

void TWinInetClass::ClearError()
{
    LastError = 0;
    LastErrorText.clear();
}

void TWinInetClass::Activity()
{
    if (OnActivity)
        OnActivity();
}

bool TWinInetClass::IsSuccess() const
{
    return HTTPResponse::IsSuccess(StatusCode);
}

void TWinInetClass::ReportFinalState()
{
    if (!FSender)
        return;
    // A redirection counts as done only with AutoRedirect set; a 301 with AutoRedirect off is
    // reported failed.
    const bool done = IsSuccess() || (HTTPResponse::IsRedirection(StatusCode) && AutoRedirect);
    FSender->SendState(done ? wsCompleted : wsFailed);
}

void TWinInetClass::ReportRedirect(const QByteArray &url)
{
    if (!FSender)
        return;
    FSender->SendState(wsRedirected);
    if (!url.isEmpty())
        FSender->SendRedirect(QString::fromLatin1(url));
}

// ---- URL and handles

void TWinInetClass::SetURL(const QByteArray &url)
{
    // The same non-empty URL keeps the handles, the response and the sender; an empty URL is
    // always processed again.
    if (url == CurrentURL && !url.isEmpty())
        return;
    // Each new URL gets a new sender, and therefore a new row. The proxy line reads "direct" for
    // AccessType 0, "system" for 1, otherwise host:port.
    NewSender();
    FSender->SendURL(QString::fromLatin1(url));
    FSender->SendProxy(AccessType == 0   ? QStringLiteral("direct")
            : AccessType == 1            ? QStringLiteral("system")
                                         : QString::fromLatin1(Proxy.Host) + ':' + QString::number(Proxy.Port));
    FSender->SendState(wsUrlSet);

    StatusCode = 0;
    StatusText.clear();
    ContentLength = 0;
    HasContentLength = false;
    ResponseHeaders.clear();
    CurrentURL = url;
    // The scheme's default port, checked case-insensitively; a positive port parsed from the URL
    // overrides it below.
    Port = url.left(8).toLower() == "https://" ? 443 : 80;
    CloseHandles();

    TUrlComponents parts;
    if (!InternetCrackUrlA(url, parts)) {
        // With CurrentURL empty, EnsureRequest refuses to run until a valid URL is set.
        CurrentURL.clear();
        SetError("Internet URL parsing: ");
        return;
    }
    Scheme = parts.Scheme;
    HostName = parts.HostName;
    UserName = parts.UserName;
    Password = parts.Password;
    UrlPath = parts.UrlPath;
    // The fragment is cut off, since it is not sent to the server: "?a=1#top" becomes "?a=1".
    ExtraInfo = parts.ExtraInfo.left(parts.ExtraInfo.indexOf('#') < 0 ? parts.ExtraInfo.size()
                                                                     : parts.ExtraInfo.indexOf('#'));
    if (parts.Port > 0)
        Port = parts.Port;
    ClearError();
}

void TWinInetClass::SetTimeouts(int ms)
{
    ReceiveTimeout = ms;
    // An open request takes the new timeouts at once; otherwise EnsureRequest applies them when it
    // creates one.
    if (FRequest)
        InternetSetTimeouts(FRequest, ConnectTimeout, ReceiveTimeout);
}

void TWinInetClass::SetConnectTimeout(int ms)
{
    ConnectTimeout = ms;
    if (FRequest)
        InternetSetTimeouts(FRequest, ConnectTimeout, ReceiveTimeout);
}

quint32 TWinInetClass::OpenFlags() const
{
    quint32 flags = 0;
    if (KeepConnection)
        flags |= INTERNET_FLAG_KEEP_CONNECTION;
    if (!UseCookies)
        flags |= INTERNET_FLAG_NO_COOKIES;
    if (!AutoRedirect)
        flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (CurrentURL.left(8).toLower() == "https://")
        flags |= INTERNET_FLAG_SECURE;
    return flags;
}

void TWinInetClass::CloseRequest()
{
    // The handle is taken and cleared under the lock, so Abort never aborts a handle that is being
    // closed; the close itself runs outside the lock.
    HINTERNET request;
    {
        std::lock_guard lock(FHandleLock);
        request = FRequest;
        FRequest = nullptr;
    }
    if (request)
        InternetCloseHandle(request);
}

void TWinInetClass::CloseHandles()
{
    const bool open = FRequest || FConnection || FSession;
    // Only an open, still-active transfer reports the disconnect, so a completed or failed state
    // is never followed by disconnect states.
    const bool report = open && FSender && FSender->IsActive();
    if (report)
        FSender->SendState(wsDisconnecting);
    CloseRequest();
    // Connection and session close after the request, inner handle before outer.
    for (HINTERNET *handle : { &FConnection, &FSession }) {
        if (*handle)
            InternetCloseHandle(*handle);
        *handle = nullptr;
    }
    if (report)
        FSender->SendState(wsDisconnected);
}

void TWinInetClass::ResetRequest()
{
    CloseHandles();
    ClearError();
    ContentLength = 0;
    StatusCode = 0;
    StatusText.clear();
    ResponseHeaders.clear();
    HasContentLength = false;
}

void TWinInetClass::ResetAll()
{
    // ResetAll goes further than ResetRequest and also drops the body, the post fields and the
    // skipped status codes.
    ResetRequest();
    Data.clear();
    ResponseHeaders.clear();
    PostFields.clear();
    SkipResponses.clear();
}

void TWinInetClass::NewSender()
{
    FSender = std::make_unique<TWIIPCSender>();
    // The flag is the member FSilent, owned by this object together with the sender, so it
    // outlives the sender as SetSilence requires.
    FSender->SetSilence(&FSilent);
    // Published atomically so another thread can read which sender is current.
    FSenderIdentity.store(FSender->Identity(), std::memory_order_release);
}

void TWinInetClass::GiveUp()
{
    // Silence comes first, so the failures the abort causes post nothing.
    FSilent.store(true, std::memory_order_release);
    Abort();
}

void TWinInetClass::ClearAbort()
{
    Aborted.store(false);
    FSilent.store(false, std::memory_order_release);
}

void TWinInetClass::Abort()
{
    // Aborted is set before the lock is taken. EnsureRequest checks it under the same lock right
    // after storing a new handle, so a request created concurrently is aborted by one side or the
    // other.
    Aborted.store(true);
    std::lock_guard lock(FHandleLock);
    if (FRequest)
        InternetAbortRequest(FRequest);
}

bool TWinInetClass::EnsureRequest(const QByteArray &extraHeader)
{
    if (!FSender)
        NewSender();
    if (CurrentURL.isEmpty()) {
        // A parse error already left by SetURL is kept; otherwise an invalid-URL error is set.
        if (LastError == 0)
            SetOwnError(ERROR_INTERNET_INVALID_URL, InetErrorText("Internet URL parsing: ", ERROR_INTERNET_INVALID_URL));
        return false;
    }
    if (!FSession) {
        FSender->SendState(wsOpening);
        // AccessType 1 selects the preconfigured settings and 2 a named proxy; any other value
        // means direct. The proxy string takes the form "user:password@host:port" when a user name
        // is set.
        const quint32 access = AccessType == 1 ? INTERNET_OPEN_TYPE_PRECONFIG
            : AccessType == 2                  ? INTERNET_OPEN_TYPE_PROXY
                                               : INTERNET_OPEN_TYPE_DIRECT;
        QByteArray proxy = Proxy.Host + ':' + QByteArray::number(Proxy.Port);
        if (!Proxy.UserName.isEmpty())
            proxy = Proxy.UserName + ':' + Proxy.Password + '@' + proxy;
        FSession = InternetOpenA(RequestHeaders.HeaderByIndex(hiUserAgent), access, proxy);
        if (!FSession) {
            SetError("InternetOpen: ");
            FSender->SendState(wsDisconnected);
            Activity();
            return false;
        }
        ClearError();
        FSender->SendState(wsConnected);
        Activity();
    }
    if (!FConnection) {
        // wsConnected may already have been sent just above; SendState drops the repeat.
        FSender->SendState(wsConnected);
        FConnection = InternetConnectA(FSession, HostName, Port, OpenFlags());
        if (!FConnection) {
            SetError("InternetConnect: ");
            FSender->SendState(wsDisconnected);
            Activity();
            return false;
        }
        ClearError();
        Activity();
    }
    if (!FRequest) {
        HINTERNET request = HttpOpenRequestA(FConnection, Verb, UrlPath + ExtraInfo, OpenFlags());
        if (!request) {
            SetError("OpenRequest: ");
            return false;
        }
        {
            std::lock_guard lock(FHandleLock);
            FRequest = request;
            // See Abort: an abort that arrived before the handle existed still reaches it here.
            if (Aborted.load())
                InternetAbortRequest(FRequest);
        }
        // trimmed removes the leading CRLF when RequestHeaders.Text() is empty.
        QByteArray block = RequestHeaders.Text() + "\r\nKeep-Alive: 300\r\nConnection: keep-alive";
        if (!ContentType.isEmpty())
            block += "\r\nContent-Type: " + ContentType;
        HttpAddRequestHeadersA(FRequest, block.trimmed());
        if (!extraHeader.isEmpty())
            HttpAddRequestHeadersA(FRequest, extraHeader);
        InternetSetTimeouts(FRequest, ConnectTimeout, ReceiveTimeout);
        Activity();
        // POST sends the post fields joined with '&'; other verbs send no body.
        const bool sent = HttpSendRequestA(FRequest, Verb == "POST" ? PostFields.join('&') : QByteArray());
        Activity();
        if (!sent) {
            SetError("SendRequest");
            return false;
        }
        ClearError();
    }
    return true;
}

bool TWinInetClass::QueryStatus()
{
    int code = 0;
    if (!HttpQueryStatusCode(FRequest, code)) {
        SetError("HttpQueryInfo StatusCode: ");
        return false;
    }
    StatusCode = code;
    StatusText = "HTTP " + QByteArray::number(code);
    QByteArray raw;
    if (!HttpQueryRawHeaders(FRequest, raw)) {
        SetError("HttpQueryInfo StatusCode: ");
        return false;
    }
    ResponseHeaders.SetText(raw);
    // The server's status line replaces the "HTTP <code>" text when the first raw header starts
    // with "http".
    if (!ResponseHeaders.isEmpty() && ResponseHeaders.first().left(4).toLower() == "http")
        StatusText = ResponseHeaders.first();
    if (FSender)
        FSender->SendStatus(QString::fromLatin1(StatusText));
    return true;
}

int TWinInetClass::GetStatusCode()
{
    // The request is opened and queried only while the code is still 0, so 0 on return means not
    // known or failed.
    if (StatusCode == 0 && EnsureRequest())
        QueryStatus();
    return StatusCode;
}

QByteArray TWinInetClass::GetStatusText()
{
    GetStatusCode();
    return StatusText;
}

// ---- Execute and the readers

void TWinInetClass::Execute(int chunkSize)
{
    // A chunk size of 0 or less becomes 65536.
    ChunkSize = chunkSize > 0 ? chunkSize : 65536;
    FExecuteStart = TClock::now();
    FStalled = false;
    BodyTooLarge = false;
    // A non-zero StatusCode means GetStatusCode already queried this request.
    if (!EnsureRequest() || (StatusCode == 0 && !QueryStatus())) {
        if (Aborted.load())
            SetOwnError(-1, "Aborted");
        return;
    }
    // For status codes the caller listed, the body is not read, and no completed or failed state
    // is sent.
    if (SkipResponses.contains(StatusCode)) {
        FSender->SendStatus(QStringLiteral("user-skipped on Response = ") + QString::fromLatin1(StatusText));
        CloseHandles();
        return;
    }
    // The length is queried only when none is known yet for this request.
    if (ContentLength == 0) {
        qint64 length = 0;
        if (HttpQueryContentLength(FRequest, length)) {
            ContentLength = length;
            HasContentLength = true;
            FSender->SendContentLength(length);
        } else {
            // Set quietly: a body without a length is common; the first read clears it.
            LastError = GetInetLastError();
            LastErrorText = InetErrorText("HttpQueryInfo ContentLength: ", LastError);
        }
    }
    // An announced empty body completes at once, without a read.
    if (HasContentLength && ContentLength == 0) {
        Data.clear();
        FSender->SendReceived(0);
        CloseHandles();
        ClearError();
        ReportFinalState();
        FSender->SendStatus(QString::fromLatin1(StatusText)
            + (IsSuccess() ? QStringLiteral("; HasContentLength; Content-Length = 0") : QString()));
        return;
    }
    // An announced length above MaxBodySize is refused before any byte is read.
    if (HasContentLength && !CheckSize(ContentLength)) {
        CloseHandles();
        FSender->SendState(wsFailed);
        return;
    }
    FSender->SendState(wsReceiving);
    FSender->SendReceived(Data.size());

    if (Verb == "HEAD") {
        ClearError(); // a HEAD answer has no body, whatever its length says
    } else if (!Aborted.load()) {
        const bool chunked = ResponseHeader("Transfer-Encoding").toLower() == "chunked";
        const bool ranges = ResponseHeader("Accept-Ranges").toLower().contains("bytes");
        // Resuming needs held data from an earlier attempt, byte ranges accepted, a known length,
        // and no chunked encoding.
        if (!Data.isEmpty() && ranges && HasContentLength && !chunked)
            Resume();
        else if (HasContentLength && !chunked)
            ReadKnownLength(0);
        else
            ReadUnsized();
    }
    // An abort overrides any reader outcome. Otherwise LastError 0 means the reader ended without
    // an error; a short known-length read also lands here, so callers compare Data's size with
    // ContentLength.
    if (Aborted.load()) {
        FSender->SendStatus(QStringLiteral("aborted"));
        CloseHandles();
        LastError = -1;
        LastErrorText = "Aborted";
        FSender->SendState(wsFailed);
    } else if (LastError == 0) {
        CloseHandles();
        ReportFinalState();
    }
}

bool TWinInetClass::CheckSize(qint64 size)
{
    if (size <= MaxBodySize)
        return true;
    // An oversized body is discarded entirely, and BodyTooLarge records why.
    Data.clear();
    BodyTooLarge = true;
    SetOwnError(ERROR_HTTP_INVALID_SERVER_RESPONSE,
        "Response body: " + QByteArray::number(size) + " bytes is more than the limit of "
            + QByteArray::number(MaxBodySize));
    return false;
}

bool TWinInetClass::Overdue()
{
    // MaxExecuteMs of 0 or less means no overall time limit.
    if (MaxExecuteMs <= 0 || MsSince(FExecuteStart) <= MaxExecuteMs)
        return false;
    SetOwnError(ERROR_INTERNET_TIMEOUT, InetErrorText("Execute time limit: ", ERROR_INTERNET_TIMEOUT));
    return true;
}

bool TWinInetClass::KeepWaiting(bool failOnStall)
{
    // The stall clock starts at the first empty read, and ReadStep resets FStalled when bytes
    // arrive; until ReceiveTimeout passes, the thread yields and the caller polls again.
    if (!FStalled) {
        FStalled = true;
        FStallStart = TClock::now();
    }
    if (MsSince(FStallStart) <= ReceiveTimeout) {
        std::this_thread::yield();
        return true;
    }
    // Without a length nothing tells a stalled body from a whole one.
    if (failOnStall)
        SetOwnError(ERROR_INTERNET_TIMEOUT, InetErrorText("InternetReadFile(1): ", ERROR_INTERNET_TIMEOUT));
    return false;
}

TWinInetClass::TReadStep TWinInetClass::ReadStep(qint64 at, qint64 n, const char *prefix, qint64 &got)
{
    got = 0;
    // Never more than an announced length, nor more than one byte beyond the
    // size limit (which tells an unsized body that is too large).
    const qint64 overLimit = MaxBodySize + (MaxBodySize < std::numeric_limits<qint64>::max() ? 1 : 0);
    // With ContentLength 1000, at 0 and n 1000, the limit is 1000. Without a length and with
    // MaxBodySize 10000000, it is at+n or 10000001, whichever is larger.
    const qint64 limit = HasContentLength && ContentLength >= at + n ? ContentLength : std::max(at + n, overLimit);
    if (Data.capacity() < at + n) {
        // Grown as bytes come (an announced length is never taken on trust),
        // in few big steps: a large block grows in place, without a copy.
        Data.reserve(std::min(std::max(at + n, qint64(Data.capacity()) * 4), limit));
    }
    // The read takes whatever has come, up to the free space already there.
    const qint64 room = std::min<qint64>(Data.capacity(), limit) - at;
    // Data is grown to make the room writable, then cut back to the bytes actually received.
    Data.resize(at + room);
    const bool ok = InternetReadFileEx(FRequest, Data.data() + at, n, room, got);
    Data.resize(at + got);
    if (!ok) {
        SetError(prefix);
        Activity();
        return TReadStep::Failed;
    }
    ClearError();
    Activity();
    if (got > 0) {
        FStalled = false;
        FSender->SendState(wsReceiving);
        FSender->SendReceived(at + got);
        return TReadStep::Data;
    }
    // Zero bytes without an error means either the end of the body or nothing arrived yet.
    return InternetBodyEnded(FRequest) ? TReadStep::End : TReadStep::Wait;
}

void TWinInetClass::ReadKnownLength(qint64 from)
{
    // Bytes beyond from are dropped, so the read continues exactly at from.
    Data.truncate(from);
    qint64 total = from;
    while (total < ContentLength && !Aborted.load()) {
        if (Overdue())
            return;
        qint64 got = 0;
        // A read never asks for more than the bytes still announced.
        const TReadStep step = ReadStep(total, std::min<qint64>(ChunkSize, ContentLength - total), "InternetReadFile(1): ", got);
        total += got;
        if (step == TReadStep::Failed || step == TReadStep::End)
            return; // short: the caller sees the size
        // A stall ends the read without an error (failOnStall false), leaving the shortfall
        // visible in Data's size.
        if (step == TReadStep::Wait && !KeepWaiting(false))
            return;
    }
}

void TWinInetClass::ReadUnsized()
{
    // Chunked or to the end: a body dropped before its last chunk, or one that
    // stalls where nothing tells it from a whole one, is no body.
    Data.clear();
    qint64 total = 0;
    while (!Aborted.load()) {
        // ReadStep can take up to MaxBodySize+1 bytes, so CheckSize catches an unsized body that
        // is too large before the next read.
        if (Overdue() || !CheckSize(total)) {
            Data.clear();
            return;
        }
        qint64 got = 0;
        const TReadStep step = ReadStep(total, ChunkSize, "InternetReadFile(1): ", got);
        total += got;
        if (step == TReadStep::End)
            return;
        // A read failure or a stall discards everything read so far, because without a length a
        // partial body cannot be told from a whole one.
        if (step == TReadStep::Failed || (step == TReadStep::Wait && !KeepWaiting(true))) {
            Data.clear();
            return;
        }
    }
}

void TWinInetClass::Resume()
{
    // The last held byte is fetched again and compared, so an answer for
    // another version of the body is never glued on.
    const qint64 total = ContentLength;
    // With 500 bytes held and a total of 2000, offset is 499. The request asks for "Range:
    // bytes=499-" and needs a 206 answer whose Content-Range starts with "bytes 499-" and ends in
    // "/2000".
    const qint64 offset = Data.size() - 1;
    const char heldByte = Data.at(offset);
    const QByteArray firstStatus = StatusText;
    const int firstCode = StatusCode;
    // The first answer's status and headers are saved, so a finished resumed body looks like that
    // first full response.
    const THTTPResponseHeaders firstHeaders = ResponseHeaders;
    // Only the request is closed; the connection and session are reused for the range request.
    CloseRequest();
    if (!EnsureRequest("Range: bytes=" + QByteArray::number(offset) + "-") || !QueryStatus())
        return;
    const QByteArray range = ResponseHeader("Content-Range");
    const QByteArray expected = "bytes " + QByteArray::number(offset) + '-';
    const bool rangeOk = StatusCode == 206 && range.startsWith(expected)
        && range.mid(range.lastIndexOf('/') + 1).trimmed() == QByteArray::number(total);
    if (rangeOk) {
        qint64 got = 0;
        // The held byte is dropped and read again into its place, so the comparison uses the new
        // answer's byte.
        Data.resize(offset);
        const TReadStep step = ReadStep(offset, 1, "InternetReadFile(2): ", got);
        if (step == TReadStep::Failed)
            return;
        if (step == TReadStep::Data && Data.at(offset) == heldByte) {
            StatusCode = firstCode;
            StatusText = firstStatus;
            ResponseHeaders = firstHeaders;
            ContentLength = total;
            // On a match the rest is read from offset+got, keeping everything already held.
            ReadKnownLength(offset + got); // the read may have taken more than the one byte
            return;
        }
    }
    // Anything else: the whole body again, from this answer when it is one.
    Data.clear();
    // A plain success answer such as 200 already carries the whole body and is read as it is; any
    // other answer, including a 206 that failed the checks, is replaced by a fresh full request.
    if (!IsSuccess() || StatusCode == 206) {
        CloseRequest();
        if (!EnsureRequest() || !QueryStatus())
            return;
    }
    qint64 length = 0;
    // The length is queried again, since it belongs to this new answer.
    HasContentLength = HttpQueryContentLength(FRequest, length);
    ContentLength = HasContentLength ? length : 0;
    // An oversized new answer leaves Data empty with the size error set.
    if (HasContentLength && !CheckSize(ContentLength))
        return;
    if (HasContentLength && ResponseHeader("Transfer-Encoding").toLower() != "chunked")
        ReadKnownLength(0);
    else
        ReadUnsized();
}
