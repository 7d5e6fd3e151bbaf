/*
 * Implements both ends of the download progress messages. Each TWIIPCSender takes a process-wide
 * identity from a locked counter and posts typed messages tagged with it, unless its silence flag
 * is set. TWIIPCHandler subscribes to the state, int and str message classes when constructed,
 * routes each message by its kind to the matching callback, and unsubscribes in its destructor.
 */
#include "net/WIDLCommunication.h"

#include <limits>
#include <mutex>

TITCManagerClass &TWIIPCManager::Class()
{
    // A function-local static, built once on first use; its factory creates the manager objects
    // for this message family.
    static TITCManagerClass managerClass { QStringLiteral("TWIIPCManager"),
        []() -> TITCCustomManager * { return new TWIIPCManager; } };
    return managerClass;
}

// ---- TWIIPCSender

qint32 TWIIPCSender::NextIdentity()
{
    struct TCounter
    {
        std::mutex Lock;
        qint32 Next = std::numeric_limits<qint32>::min() + 1;
    };
    // Allocated and never freed, so it stays usable even for senders created while static objects
    // are being destroyed.
    static auto *counter = new TCounter;
    std::lock_guard lock(counter->Lock);
    const qint32 identity = counter->Next;
    // Wraps from the largest value to the smallest plus one, so 2147483647 is followed by
    // -2147483647 and the smallest qint32 is never handed out.
    counter->Next = identity == std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::min() + 1
                                                                   : identity + 1;
    return identity;
}

TWIIPCSender::TWIIPCSender()
    : FIdentity(NextIdentity())
{ }

void TWIIPCSender::SendState(quint8 state)
{
    // A repeated state is dropped; while silent FLastState is not updated, so the state from
    // before the silence remains.
    if (state == FLastState || Silent())
        return;
    FLastState = state;
    Post(std::make_unique<TWIIPCStateMessage>(FIdentity, state));
}

bool TWIIPCSender::IsActive() const
{
    // FLastState starts at 0, which is wsUrlSet, so a new sender counts as active.
    return FLastState != wsCompleted && FLastState != wsFailed && FLastState != wsRedirected;
}

void TWIIPCSender::SendInt(quint8 kind, qint64 value)
{
    if (Silent())
        return;
    Post(std::make_unique<TWIIPCIntMessage>(kind, FIdentity, value));
}

void TWIIPCSender::SendStr(quint8 kind, const QString &text)
{
    if (Silent())
        return;
    Post(std::make_unique<TWIIPCStrMessage>(kind, FIdentity, text));
}

// ---- TWIIPCHandler

TWIIPCHandler::TWIIPCHandler()
{
    // Subscribe's result decides whether the subscription is kept, which is what Subscribed()
    // reports.
    const auto make = [this](auto subscription) {
        // Without a download manager the subscription is not kept anywhere.
        if (Subscribe(subscription))
            FSubscriptions.append(std::move(subscription));
    };
    make(TITCMethodSubscription::For<TWIIPCIntMessage, TWIIPCSubscription>(
        [this](const TWIIPCIntMessage &message) { IntMessage(message); }));
    make(TITCMethodSubscription::For<TWIIPCStrMessage, TWIIPCSubscription>(
        [this](const TWIIPCStrMessage &message) { StrMessage(message); }));
    make(TITCMethodSubscription::For<TWIIPCStateMessage, TWIIPCSubscription>([this](const TWIIPCStateMessage &message) {
        if (OnState)
            OnState(message.Sender, message.State);
    }));
}

TWIIPCHandler::~TWIIPCHandler()
{
    for (const auto &subscription : std::as_const(FSubscriptions))
        Unsubscribe(subscription.get());
}

void TWIIPCHandler::IntMessage(const TWIIPCIntMessage &message)
{
    // Kinds other than the two known ones leave the callback null and the message is ignored.
    const TIntCallback *callback = message.Kind == ikContentLength ? &OnContentLength
        : message.Kind == ikReceived                               ? &OnReceived
                                                                   : nullptr;
    if (callback && *callback)
        (*callback)(message.Sender, message.Value);
}

void TWIIPCHandler::StrMessage(const TWIIPCStrMessage &message)
{
    const TStrCallback *callback = nullptr;
    // With no default case, an unknown kind leaves the callback null.
    switch (message.Kind) {
    case skURL:
        callback = &OnURL;
        break;
    case skStatus:
        callback = &OnStatus;
        break;
    case skRedirect:
        callback = &OnRedirect;
        break;
    case skProxy:
        callback = &OnProxy;
        break;
    }
    if (callback && *callback)
        (*callback)(message.Sender, message.Text);
}
