#pragma once

// Messages from worker threads to the interface. A thread creates a message
// object and posts it; the message is queued with the manager of its family and
// delivered later on the interface thread, in posting order, to every
// subscription for exactly that message class. Each family has one manager, a
// QObject on the interface thread: a post wakes it with a queued event, and a
// 500 ms timer is the safety net should that event be late. One wake delivers
// everything queued so far.
//
// Subscriptions are shared: the manager lists them, and their creator holds
// them too, so a subscription the manager drops (its subscriber raised, or the
// manager went) never leaves the creator with a dangling pointer.

#include "app/ResMgr.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

class TITCCustomManager;

// A family's manager class: its name, how to create it and its single instance
// (under the messaging lock).
struct TITCManagerClass
{
    QString Name;
    TITCCustomManager *(*Create)();
    TITCCustomManager *Instance = nullptr;
};

class TITCItem
{
public:
    explicit TITCItem(TITCManagerClass *managerClass = nullptr)
        : FManagerClass(managerClass)
    { }
    virtual ~TITCItem() = default;
    TITCItem(const TITCItem &) = delete;
    TITCItem &operator=(const TITCItem &) = delete;

    // The item's own manager class when set, else TITCManager's.
    virtual TITCManagerClass &ManagerClass() const;

private:
    TITCManagerClass *FManagerClass;
};

class TITCCustomMessage : public TITCItem
{
public:
    using TITCItem::TITCItem;
    // Called by Post before the message is queued, on the posting thread.
    virtual void BeforePost() { }
};

class TITCCustomSubscription : public TITCItem
{
public:
    explicit TITCCustomSubscription(const std::type_info &messageClass, TITCManagerClass *managerClass = nullptr)
        : TITCItem(managerClass)
        , MessageClass(messageClass)
    { }

    // Called on the interface thread for every message of exactly MessageClass.
    virtual void Deliver(const TITCCustomMessage &message) = 0;

    const std::type_index MessageClass;
};

class TITCMethodSubscription : public TITCCustomSubscription
{
public:
    using THandler = std::function<void(const TITCCustomMessage &)>;

    TITCMethodSubscription(const std::type_info &messageClass, THandler handler,
        TITCManagerClass *managerClass = nullptr)
        : TITCCustomSubscription(messageClass, managerClass)
        , Handler(std::move(handler))
    { }

    // A subscription to messages of class M whose handler takes them as M.
    template<class M, class S = TITCMethodSubscription>
    static std::shared_ptr<S> For(std::function<void(const M &)> handler)
    {
        return std::make_shared<S>(typeid(M), [handler = std::move(handler)](const TITCCustomMessage &message) {
            if (handler)
                handler(static_cast<const M &>(message));
        });
    }

    void Deliver(const TITCCustomMessage &message) override
    {
        if (Handler)
            Handler(message);
    }

    THandler Handler;
};

class TITCCustomManager : public QObject
{
    Q_OBJECT
public:
    // The wake-up event and the safety-net period.
    static constexpr QEvent::Type DeliverMessage = QEvent::Type(QEvent::User + 1);
    static constexpr int TimerInterval = 500;

    // Frees every subscription still listed and every queued message and
    // clears its class's instance.
    ~TITCCustomManager() override;

    TITCManagerClass &Class() const { return FClass; }
    // Runs the delivery of everything queued (the wake-up's handler).
    void SendMessages();
    int SubscriptionCount() const;
    bool TimerArmed() const { return FTimer.isActive(); }

protected:
    explicit TITCCustomManager(TITCManagerClass &managerClass);
    bool event(QEvent *event) override;

private:
    friend void Post(std::unique_ptr<TITCCustomMessage> message);
    friend bool Subscribe(const std::shared_ptr<TITCCustomSubscription> &subscription);
    friend void Unsubscribe(const TITCCustomSubscription *subscription);
    friend bool IsSubscribed(const TITCCustomSubscription *subscription);
    friend TITCCustomManager *RegisterManager(TITCManagerClass &managerClass);

    // Under the messaging lock.
    void ScheduleDelivery();
    bool Listed(const TITCCustomSubscription *subscription) const;
    void Drop(const TITCCustomSubscription *subscription);

    TITCManagerClass &FClass;
    TResourceControllerRef FController; // frees this manager at the shutdown
    QList<std::shared_ptr<TITCCustomSubscription>> FSubscriptions;
    std::deque<std::unique_ptr<TITCCustomMessage>> FQueue;
    bool FDeliveryPosted = false;
    bool FTimerArmed = false; // a start of FTimer was asked for and it has not fired yet
    QTimer FTimer;
};

// The generic family's manager.
class TITCManager : public TITCCustomManager
{
    Q_OBJECT
public:
    static TITCManagerClass &Class();

private:
    TITCManager()
        : TITCCustomManager(Class())
    { }
};

// Creates the family's manager on the interface thread and registers it with
// the resource manager, which frees it at the shutdown. A second manager of a
// class raises "Попытка создать второй " + the class name.
TITCCustomManager *RegisterManager(TITCManagerClass &managerClass);
// Process end: frees every manager still in existence.
void FreeManagers();

// Any thread. Queued with the family's manager, or freed at once when the
// family has none.
void Post(std::unique_ptr<TITCCustomMessage> message);
// Adds the subscription to its family's manager unless it is listed already.
// False when the family has no manager: the subscription is not kept, and the
// caller lets it go.
bool Subscribe(const std::shared_ptr<TITCCustomSubscription> &subscription);
void Unsubscribe(const TITCCustomSubscription *subscription);
// True while the subscription is listed with a manager.
bool IsSubscribed(const TITCCustomSubscription *subscription);
