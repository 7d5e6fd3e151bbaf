#pragma once

// TWinInetClass: one HTTP or HTTPS request at a time on the calling worker
// thread, the whole body collected in memory. Handles stay open while the URL
// stays the same; every step, the byte count and the texts are reported to the
// interface through the sender; failures never raise but leave a code and a
// readable text.

#include "net/HTTPHeaders.h"
#include "net/WIDLCommunication.h"
#include "platform/WinInet.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

struct TInetProxy
{
    QByteArray Host;
    int Port = 8080;
    QByteArray UserName;
    QByteArray Password;
};

// "prefix: code text" by the WinInet table, or "prefix: Error code: code".
QByteArray InetErrorText(const QByteArray &prefix, qint64 code);

class TWinInetClass
{
public:
    TWinInetClass();
    // Closes the handles; a transfer still under way is reported failed.
    ~TWinInetClass();
    TWinInetClass(const TWinInetClass &) = delete;
    TWinInetClass &operator=(const TWinInetClass &) = delete;

    void SetURL(const QByteArray &url);
    void SetTimeouts(int ms);
    void SetConnectTimeout(int ms);
    void ResetAll();
    // Closes the handles and forgets the response; Data stays for a resume.
    void ResetRequest();
    // Performs the request and reads the body; 0 = pieces of 65536 bytes.
    void Execute(int chunkSize = 0);
    int GetStatusCode();
    QByteArray GetStatusText();
    QByteArray ResponseHeader(const QByteArray &name) const { return ResponseHeaders.HeaderValue(name); }
    QByteArray ResultText() const { return LastError != 0 ? LastErrorText : StatusText; }
    void ReportRedirect(const QByteArray &url);
    // Any thread: the blocked call on the worker returns, the request fails.
    void Abort();
    // Any thread: the transfer in progress is given up. It is aborted and
    // reports nothing more, as a killed thread would not.
    void GiveUp();
    // Worker side, before an attempt that may run after an abort (or a give-up)
    // on purpose.
    void ClearAbort();
    TWIIPCSender *Sender() const { return FSender.get(); }
    // The identity of the current sender, readable from any thread; NoSender
    // before the first.
    static constexpr qint32 NoSender = std::numeric_limits<qint32>::min(); // never an identity
    qint32 SenderIdentity() const { return FSenderIdentity.load(std::memory_order_acquire); }

    QByteArray CurrentURL;
    int Port = 80;
    int ReceiveTimeout = 60000;
    int ConnectTimeout = 60000;
    std::atomic<bool> Aborted { false };
    QByteArray Scheme, HostName, UrlPath, ExtraInfo, UserName, Password;
    qint64 LastError = 0;
    QByteArray LastErrorText;
    qint64 ContentLength = 0;
    int StatusCode = 0;
    QByteArray StatusText;
    QByteArray Data;
    THTTPResponseHeaders ResponseHeaders;
    THTTPRequestHeaders RequestHeaders;
    QList<QByteArray> PostFields;
    int ChunkSize = 65536;
    TInetProxy Proxy;
    bool HasContentLength = false;
    QByteArray ContentType = "text/html";
    bool UseCookies = false;
    bool KeepConnection = false;
    bool HttpDecoding = true;
    std::function<void()> OnActivity;
    quint8 AccessType = 1; // 0 direct, 1 the environment's proxy, 2 Proxy
    QByteArray Verb = "GET";
    bool AutoRedirect = true;
    QList<int> SkipResponses;
    int MaxConnections = 20;
    // A body larger than this fails the attempt, whatever its length says.
    qint64 MaxBodySize = qint64(1) << 30;
    bool BodyTooLarge = false; // the last Execute met a body above MaxBodySize
    // The longest an Execute may take, however the data trickles; 0: no limit.
    qint64 MaxExecuteMs = 0;

private:
    enum class TReadStep { Data, End, Wait, Failed };

    bool EnsureRequest(const QByteArray &extraHeader = {});
    bool QueryStatus();
    void CloseHandles();
    void CloseRequest();
    quint32 OpenFlags() const;
    void SetError(const QByteArray &prefix);
    void SetOwnError(qint64 code, const QByteArray &text);
    void ClearError();
    void Activity();
    void ReportFinalState();
    void NewSender();
    bool IsSuccess() const;

    // One read of up to n bytes at Data[at]; Data grows as needed.
    TReadStep ReadStep(qint64 at, qint64 n, const char *prefix, qint64 &got);
    // Stall clock and time limit between reads; false to stop reading.
    bool KeepWaiting(bool failOnStall);
    bool Overdue();
    bool CheckSize(qint64 size);
    void ReadKnownLength(qint64 from);
    void ReadUnsized();
    void Resume();

    Platform::HINTERNET FSession = nullptr;
    Platform::HINTERNET FConnection = nullptr;
    Platform::HINTERNET FRequest = nullptr;
    std::mutex FHandleLock; // the request handle against Abort from another thread
    std::unique_ptr<TWIIPCSender> FSender;
    std::atomic<qint32> FSenderIdentity { NoSender };
    std::atomic<bool> FSilent { false }; // given up: the senders keep quiet
    std::chrono::steady_clock::time_point FExecuteStart;
    std::chrono::steady_clock::time_point FStallStart;
    bool FStalled = false;
};
