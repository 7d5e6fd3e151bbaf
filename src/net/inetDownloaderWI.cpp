/*
 * Runs one download per Execute through a TWinInetClass client that is created on first use and
 * kept for later attempts. PrepareAttempt copies the task's settings into the client, Attempt
 * resets the client and performs the request, and Decide turns the status, the client's error and
 * the body into a final state, a redirect, or no state change. When Decide changes nothing, the
 * task's state is left as it is, and the attempt and redirect counters are checked again at the
 * start of Execute. FClientLock is held whenever FClient is assigned or used from other threads by
 * SetActive, Interrupt or OnTimeout.
 */
#include "net/inetDownloaderWI.h"

#include "net/HTTPResponseCodes.h"
#include "net/Redirects.h"
#include "net/URLs.h"
#include "net/WinInetWrapper.h"

#include <QUrl>

#include <QElapsedTimer>

#include <exception>

namespace {

// Rethrows the captured exception so a std::exception's what() text can be recovered; any other
// thrown type gives a fixed text.
QByteArray ExceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace

TDownloadTaskWI::TDownloadTaskWI(const QByteArray &url, QObject *owner)
    : TBasicTask(owner)
    , URL(url)
    , RequestedURL(url)
{
    Timeout = 180;
    Headers.SetHeaderByIndex(hiAcceptCharset, "windows-1251");
    Headers.SetHeaderByIndex(hiUserAgent, "Opera/9.80 (X11; Linux x86_64; U; ru) Presto/2.2.15 Version/10.10");
    Headers.SetHeaderByIndex(hiAcceptEncoding, "identity");
    Headers.SetHeaderByIndex(hiAcceptLanguage, "en;ru-ru");
    Headers.SetHeaderByIndex(hiContentType, "text/html");
}

TDownloadTaskWI::~TDownloadTaskWI() = default;

// Deactivating makes the worker's blocked call return with a failure; the lock keeps this from
// overlapping the assignment of FClient.
void TDownloadTaskWI::SetActive(bool value)
{
    TBasicTask::SetActive(value);
    if (!value) {
        std::lock_guard lock(FClientLock);
        if (FClient)
            FClient->Abort();
    }
}

// Unlike Abort, GiveUp also silences the client's senders.
void TDownloadTaskWI::Interrupt()
{
    std::lock_guard lock(FClientLock);
    if (FClient)
        FClient->GiveUp();
}

// The client is built outside the lock and only moved in under it, so another thread sees either
// no client or a complete one. Seconds become milliseconds: a NetTimeout of 60 gives 60000, and a
// MaxAttemptSeconds of 1800 gives 1800000. A ProxyMode of 1 selects the environment's proxy; any
// other value connects directly.
void TDownloadTaskWI::PrepareAttempt()
{
    LastStatus = 0;
    ResultText = "reset";
    if (!FClient) {
        auto client = std::make_unique<TWinInetClass>();
        client->AutoRedirect = false;
        client->OnActivity = [this] { KeepAlive(); };
        std::lock_guard lock(FClientLock);
        FClient = std::move(client);
    }
    FClient->RequestHeaders = Headers;
    FClient->SetTimeouts(NetTimeout * 1000);
    FClient->SetConnectTimeout(NetTimeout * 1000);
    FClient->SkipResponses = SkipResponses;
    FClient->AccessType = ProxyMode == 1 ? 1 : 0;
    FClient->MaxBodySize = MaxBodySize;
    FClient->MaxExecuteMs = qint64(MaxAttemptSeconds) * 1000;
}

void TDownloadTaskWI::Execute()
{
    // The value is at least 600: a NetTimeout of 60 gives 120, which becomes 600, while a
    // NetTimeout of 400 gives 800.
    Timeout = 2 * NetTimeout < 599 ? 600 : 2 * NetTimeout;
    if (State() != tsRunning)
        return;
    try {
        if (URL.isEmpty()) {
            ResultText = "empty URL!";
            SetState(tsFailed);
            return;
        }
        // This check runs before Attempt increments Attempts. A text left by the previous attempt
        // is kept as the reason.
        if (Attempts > MaxAttempts || Redirects > MaxRedirects) {
            if (ResultText.isEmpty())
                ResultText = Attempts > MaxAttempts ? "too many fails" : "too many redirects";
            SetState(tsFailed);
            return;
        }
        PrepareAttempt();
        Attempt();
        Decide();
    } catch (...) {
        ResultText = "Except2: " + ExceptionText(std::current_exception());
    }
}

void TDownloadTaskWI::Attempt()
{
    QByteArray url = URL;
    // The canonical form is used only when it is non-empty and at most 2055 bytes long; otherwise
    // the URL is used unchanged.
    if (Canonicalize) {
        const QByteArray canonical = QUrl::fromEncoded(url, QUrl::TolerantMode).toEncoded();
        if (!canonical.isEmpty() && canonical.size() <= 2055)
            url = canonical;
    }
    Body.clear();
    try {
        ++Attempts;
        FClient->KeepConnection = KeepConnection;
        // The first attempt clears everything, while later ones keep Data so the client can resume
        // a partial body.
        if (Attempts == 1)
            FClient->ResetAll();
        else
            FClient->ResetRequest();
        // An abort caused by deactivation stays in force for an inactive task.
        if (Active())
            FClient->ClearAbort();
        FClient->SkipResponses = SkipResponses;
        FClient->SetURL(url);
        FClient->Verb = (Flags & dfPost) ? "POST" : (Flags & dfHead) ? "HEAD" : "GET";
        FClient->ContentType = ContentType;
        FClient->PostFields = PostFields;
        QElapsedTimer timer;
        timer.start();
        FClient->Execute(0);
        LastDuration = timer.elapsed();
        // After a HEAD request, Body stays empty.
        if (!(Flags & dfHead))
            Body = FClient->Data;
    } catch (...) {
        ResultText = "except: " + ExceptionText(std::current_exception());
    }
}

void TDownloadTaskWI::Decide()
{
    LastStatus = FClient->StatusCode;
    ResultText = LastStatus != 0 ? FClient->StatusText : FClient->ResultText();
    const QByteArray status = FClient->StatusText;
    const bool head = Flags & dfHead;
    if (FClient->BodyTooLarge) { // no retry makes it smaller
        ResultText = FClient->ResultText();
        SetState(tsFailed);
        return;
    }
    // A success whose body failed other than by a dropped connection (which
    // the size check below retries with a resume) is no success.
    const qint64 error = FClient->LastError;
    const bool dropped = error == Platform::ERROR_INTERNET_CONNECTION_ABORTED
        || error == Platform::ERROR_INTERNET_CONNECTION_RESET;
    // No state is set here, so the task remains unfinished. A dropped connection on a response
    // with a known length falls through to the size check below instead.
    if (HTTPResponse::IsSuccess(LastStatus) && error != 0 && !(dropped && FClient->HasContentLength)) {
        ResultText = FClient->ResultText();
        return;
    }
    if (HTTPResponse::IsPermanentError(LastStatus)) {
        ResultText = QByteArray::number(LastStatus) + " /permanent/: " + status;
        SetState(tsFailed);
    } else if (LastStatus == 304) {
        ResultText = "304: " + status;
        SetState(tsCompleted);
    } else if ((HTTPResponse::IsFollowedRedirection(LastStatus) || LastStatus == 303) && RedirectPolicy != 1) {
        FollowRedirect();
    } else if (HTTPResponse::IsSuccess(LastStatus)) {
        // A short body sets no state, leaving the task unfinished.
        if (FClient->HasContentLength && !head && Body.size() < FClient->ContentLength) {
            ResultText = "wrong size! " + status;
            return;
        }
        ResultText = "2xx: " + status;
        if ((Flags & dfEmptyIsFailure) && !head && Body.isEmpty()) {
            ResultText = "Failed: 2xx zero sized response";
            return;
        }
        SetState(tsCompleted);
    }
}

void TDownloadTaskWI::FollowRedirect()
{
    ResultText = FClient->StatusText;
    // A 303 response turns the next request from a POST into a GET or HEAD request.
    if (LastStatus == 303)
        Flags &= ~quint8(dfPost);
    QByteArray target = ResolveURL(URL, FClient->ResponseHeader("Location"));
    if (ForceHTTP)
        target = ForceHTTPScheme(target);
    const QByteArray old = URL;
    // URL takes the new target before the refusal check, so even a refused target remains in URL.
    URL = target;
    // A redirect does not use up an attempt; it counts only toward MaxRedirects.
    --Attempts;
    ++Redirects;
    Redirected = true;
    Priority = -2147483647;
    const QByteArray refusal = RedirectRefusal(RedirectPolicy, old, target);
    if (!refusal.isEmpty()) {
        ResultText = refusal;
        SetState(tsFailed);
        return;
    }
    FClient->ReportRedirect(target);
    ResultText = FClient->StatusText + ' ' + target;
}

bool TDownloadTaskWI::CanStart()
{
    if (!TBasicTask::CanStart())
        return false;
    // The network is always there here; the answer is still kept for a second.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The answer is also recomputed when the clock has moved backwards.
    if (FLastReadyCheck < 0 || now - FLastReadyCheck >= 1000 || now < FLastReadyCheck) {
        FLastReadyCheck = now;
        FLastReady = true;
    }
    return FLastReady;
}

void TDownloadTaskWI::OnTimeout()
{
    // Posted under the transfer's identity without touching its sender, which
    // the given-up run may still be using on its worker (silenced by Interrupt,
    // so these are the last words on that run).
    std::lock_guard lock(FClientLock);
    if (FClient && FClient->SenderIdentity() != TWinInetClass::NoSender) {
        const qint32 identity = FClient->SenderIdentity();
        Post(std::make_unique<TWIIPCStateMessage>(identity, wsTimedOut));
        Post(std::make_unique<TWIIPCStrMessage>(skStatus, identity, QStringLiteral("Thread timeout")));
    }
}

// Handler exceptions are swallowed, so a finished task still reaches tsDead.
void TDownloadTaskWI::AfterExecute()
{
    try {
        if (State() == tsCompleted && OnSuccess)
            OnSuccess(this);
        else if (State() == tsFailed && OnFailure)
            OnFailure(this);
    } catch (...) {
    }
    if (State() == tsCompleted || State() == tsFailed)
        SetState(tsDead);
}
