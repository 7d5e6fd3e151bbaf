#pragma once

// TDownloadTaskWI: the task that fetches one URL into memory with
// TWinInetClass. Each run is one attempt; the outcome decides whether the task
// ends, tries again or follows a redirect.

#include "net/HTTPHeaders.h"
#include "net/inetTasks.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <mutex>

class TWinInetClass;

class TDownloadTaskWI : public TBasicTask
{
public:
    using THandler = std::function<void(TDownloadTaskWI *task)>;

    TDownloadTaskWI(const QByteArray &url, QObject *owner);
    ~TDownloadTaskWI() override;

    enum : quint8 { dfPost = 1, dfHead = 2, dfEmptyIsFailure = 8 };

    int Attempts = 0;
    int Redirects = 0;
    quint8 Flags = dfEmptyIsFailure;
    QByteArray Body;
    THTTPRequestHeaders Headers;
    int LastStatus = 0;
    bool KeepConnection = false;
    int NetTimeout = 60; // seconds
    QByteArray URL;
    quint8 ProxyMode = 0; // 1: the environment's proxy settings; 0: direct
    QByteArray ContentType;
    bool Redirected = false;
    int MaxAttempts = 3;
    int MaxRedirects = 5;
    qint64 LastDuration = 0; // ms
    bool Canonicalize = false;
    QList<QByteArray> PostFields;
    THandler OnSuccess;
    THandler OnFailure;
    QByteArray ResultText;
    const QByteArray RequestedURL;
    bool ForceHTTP = false;
    QList<int> SkipResponses;
    quint8 RedirectPolicy = 0; // TRedirectPolicy
    // A body larger than this fails the attempt.
    qint64 MaxBodySize = qint64(1) << 30;
    // The longest one attempt may take, however the data trickles (seconds).
    int MaxAttemptSeconds = 1800;

    void SetActive(bool value) override;
    void Execute() override;
    void AfterExecute() override;
    void OnTimeout() override;
    bool CanStart() override;
    void Interrupt() override;

    TWinInetClass *Client() const { return FClient.get(); }

private:
    void PrepareAttempt();
    void Attempt();
    void Decide();
    void FollowRedirect();

    std::unique_ptr<TWinInetClass> FClient;
    std::mutex FClientLock; // creation on the worker against Abort from the interface
    qint64 FLastReadyCheck = -1;
    bool FLastReady = true;
};
