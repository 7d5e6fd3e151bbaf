#pragma once

// The download family of thread-to-interface messages: the progress of every
// HTTP transfer, from the worker's TWIIPCSender to the interface's
// TWIIPCHandler (the updater's download list keeps one row per sender).

#include "net/ThreadToInterfaceComm.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The states of one download, as the download list shows them.
enum TWIDLState : quint8 {
    wsUrlSet = 0,
    wsOpening = 1,
    wsConnected = 2,
    wsReceiving = 3,
    wsDisconnecting = 4,
    wsDisconnected = 5,
    wsTimedOut = 6,
    wsCompleted = 7,
    wsFailed = 8,
    wsRedirected = 9,
};

// Kinds of the int and str messages.
enum TWIIPCIntKind : quint8 { ikContentLength = 0, ikReceived = 1 };
enum TWIIPCStrKind : quint8 { skURL = 0, skStatus = 1, skRedirect = 2, skProxy = 3 };

class TWIIPCManager : public TITCCustomManager
{
    Q_OBJECT
public:
    static TITCManagerClass &Class();

private:
    TWIIPCManager()
        : TITCCustomManager(Class())
    { }
};

class TWIIPCMessage : public TITCCustomMessage
{
public:
    TWIIPCMessage()
        : TITCCustomMessage(&TWIIPCManager::Class())
    { }
};

class TWIIPCIntMessage : public TWIIPCMessage
{
public:
    TWIIPCIntMessage(quint8 kind, qint64 sender, qint64 value)
        : Kind(kind)
        , Sender(sender)
        , Value(value)
    { }
    quint8 Kind;
    qint64 Sender;
    qint64 Value;
};

class TWIIPCStrMessage : public TWIIPCMessage
{
public:
    TWIIPCStrMessage(quint8 kind, qint64 sender, QString text)
        : Kind(kind)
        , Sender(sender)
        , Text(std::move(text))
    { }
    quint8 Kind;
    qint64 Sender;
    QString Text;
};

class TWIIPCStateMessage : public TWIIPCMessage
{
public:
    TWIIPCStateMessage(qint64 sender, quint8 state)
        : Sender(sender)
        , State(state)
    { }
    qint64 Sender;
    quint8 State;
};

class TWIIPCSubscription : public TITCMethodSubscription
{
public:
    TWIIPCSubscription(const std::type_info &messageClass, THandler handler)
        : TITCMethodSubscription(messageClass, std::move(handler), &TWIIPCManager::Class())
    { }
};

// The worker-side end: one per transfer, with an identity of its own.
class TWIIPCSender
{
public:
    TWIIPCSender();

    qint32 Identity() const { return FIdentity; }
    quint8 LastState() const { return FLastState; }

    // Posts a state message only when the state differs from the last one sent.
    void SendState(quint8 state);
    void SendContentLength(qint64 value) { SendInt(ikContentLength, value); }
    void SendReceived(qint64 value) { SendInt(ikReceived, value); }
    void SendURL(const QString &text) { SendStr(skURL, text); }
    void SendStatus(const QString &text) { SendStr(skStatus, text); }
    void SendRedirect(const QString &text) { SendStr(skRedirect, text); }
    void SendProxy(const QString &text) { SendStr(skProxy, text); }
    // Active until the last state is completed, failed or redirected.
    bool IsActive() const;
    // While *silence is true nothing is posted (and the last state stays): a
    // transfer given up on keeps quiet, as a killed thread would. The flag
    // must outlive the sender.
    void SetSilence(const std::atomic<bool> *silence) { FSilence = silence; }

    // The next identity of the process-wide counter (from -2147483647 on).
    static qint32 NextIdentity();

private:
    void SendInt(quint8 kind, qint64 value);
    void SendStr(quint8 kind, const QString &text);

    bool Silent() const { return FSilence && FSilence->load(std::memory_order_acquire); }

    qint32 FIdentity;
    quint8 FLastState = 0;
    const std::atomic<bool> *FSilence = nullptr;
};

// The interface-side end: subscribes to the three message classes and hands
// each message to the callback set for it (unset ones are skipped).
class TWIIPCHandler
{
public:
    using TIntCallback = std::function<void(qint64 sender, qint64 value)>;
    using TStrCallback = std::function<void(qint64 sender, const QString &value)>;

    TWIIPCHandler();
    // Unsubscribes and lets its subscriptions go.
    ~TWIIPCHandler();
    TWIIPCHandler(const TWIIPCHandler &) = delete;
    TWIIPCHandler &operator=(const TWIIPCHandler &) = delete;

    // False when there was no download manager to subscribe with.
    bool Subscribed() const { return !FSubscriptions.isEmpty(); }

    TIntCallback OnContentLength;
    TIntCallback OnReceived;
    TStrCallback OnURL;
    TStrCallback OnStatus;
    TStrCallback OnRedirect;
    TStrCallback OnProxy;
    TIntCallback OnState;

private:
    void IntMessage(const TWIIPCIntMessage &message);
    void StrMessage(const TWIIPCStrMessage &message);

    QList<std::shared_ptr<TITCCustomSubscription>> FSubscriptions;
};
