#include "net/ThreadToInterfaceComm.h"

#include "app/DebugMessages.h"
#include "app/Exceptions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace {

// The messaging lock guards every manager's queue and subscriptions, the
// instance variables and the list of managers. Never freed: messages may be
// posted from threads that outlive every other static object.
std::recursive_mutex &MessagingLock()
{
    static auto *lock = new std::recursive_mutex;
    return *lock;
}

QList<TITCCustomManager *> &AllManagers()
{
    static auto *managers = new QList<TITCCustomManager *>;
    return *managers;
}

TITCCustomManager *ManagerOf(const TITCItem &item)
{
    return item.ManagerClass().Instance;
}

} // namespace

TITCManagerClass &TITCItem::ManagerClass() const
{
    return FManagerClass ? *FManagerClass : TITCManager::Class();
}

TITCManagerClass &TITCManager::Class()
{
    static TITCManagerClass managerClass { QStringLiteral("TITCManager"),
        []() -> TITCCustomManager * { return new TITCManager; } };
    return managerClass;
}

// ---- the manager

TITCCustomManager::TITCCustomManager(TITCManagerClass &managerClass)
    : FClass(managerClass)
{
    setObjectName(managerClass.Name);
    FTimer.setSingleShot(true);
    FTimer.setInterval(TimerInterval);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        {
            std::lock_guard lock(MessagingLock());
            FTimerArmed = false;
        }
        SendMessages();
    });
}

TITCCustomManager::~TITCCustomManager()
{
    FTimer.stop();
    QList<std::shared_ptr<TITCCustomSubscription>> subscriptions;
    std::deque<std::unique_ptr<TITCCustomMessage>> queue;
    {
        std::lock_guard lock(MessagingLock());
        AllManagers().removeOne(this);
        if (FClass.Instance == this)
            FClass.Instance = nullptr;
        subscriptions.swap(FSubscriptions);
        queue.swap(FQueue);
    }
    FController.Free();
}

bool TITCCustomManager::event(QEvent *event)
{
    if (event->type() != DeliverMessage)
        return QObject::event(event);
    SendMessages();
    return true;
}

void TITCCustomManager::ScheduleDelivery()
{
    if (!FDeliveryPosted) {
        FDeliveryPosted = true;
        QCoreApplication::postEvent(this, new QEvent(DeliverMessage));
    }
    if (FTimerArmed)
        return;
    FTimerArmed = true;
    // The timer belongs to the interface thread: a worker has it started there.
    if (thread() == QThread::currentThread())
        FTimer.start();
    else
        QMetaObject::invokeMethod(&FTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

bool TITCCustomManager::Listed(const TITCCustomSubscription *subscription) const
{
    for (const auto &listed : FSubscriptions)
        if (listed.get() == subscription)
            return true;
    return false;
}

void TITCCustomManager::Drop(const TITCCustomSubscription *subscription)
{
    FSubscriptions.removeIf([subscription](const auto &listed) { return listed.get() == subscription; });
}

int TITCCustomManager::SubscriptionCount() const
{
    std::lock_guard lock(MessagingLock());
    return int(FSubscriptions.size());
}

void TITCCustomManager::SendMessages()
{
    // The batch is taken out first: what is posted while it is delivered (even
    // by a subscriber) waits for the next wake instead of being lost.
    std::deque<std::unique_ptr<TITCCustomMessage>> batch;
    {
        std::lock_guard lock(MessagingLock());
        FDeliveryPosted = false;
        batch.swap(FQueue);
    }
    // Subscribers run without the lock, so a worker never waits for the
    // interface, and a subscriber may post, subscribe or unsubscribe. Each
    // message walks the subscriptions listed when it comes up, from the last
    // added to the first, skipping those dropped meanwhile.
    for (const auto &message : batch) {
        const std::type_index messageClass(typeid(*message));
        QList<std::shared_ptr<TITCCustomSubscription>> subscriptions;
        {
            std::lock_guard lock(MessagingLock());
            subscriptions = FSubscriptions;
        }
        for (qsizetype i = subscriptions.size() - 1; i >= 0; --i) {
            TITCCustomSubscription *subscription = subscriptions[i].get();
            if (subscription->MessageClass != messageClass)
                continue;
            {
                std::lock_guard lock(MessagingLock());
                if (!Listed(subscription))
                    continue;
            }
            try {
                subscription->Deliver(*message);
            } catch (...) {
                DebugMessage(FClass.Name + QStringLiteral(".SendMessages: ") + ExceptionText(std::current_exception()));
                std::lock_guard lock(MessagingLock());
                Drop(subscription);
            }
        }
    }
}

// ---- registration, posting, subscribing

TITCCustomManager *RegisterManager(TITCManagerClass &managerClass)
{
    TITCCustomManager *manager;
    {
        std::lock_guard lock(MessagingLock());
        if (managerClass.Instance)
            throw Exception(QStringLiteral("Попытка создать второй ") + managerClass.Name);
        manager = managerClass.Create();
        managerClass.Instance = manager;
        AllManagers().append(manager);
    }
    // Outside the messaging lock: the resource manager frees managers under its
    // own lock, and the two are never taken in the other order.
    manager->FController = TResourceControllerRef::Create<TFreeableObjectController>(
        manager, QStringLiteral("Менеджер сообщений от потоков к интерфейсу"));
    return manager;
}

void FreeManagers()
{
    for (;;) {
        TITCCustomManager *manager;
        {
            std::lock_guard lock(MessagingLock());
            if (AllManagers().isEmpty())
                return;
            manager = AllManagers().constLast();
        }
        delete manager;
    }
}

void Post(std::unique_ptr<TITCCustomMessage> message)
{
    if (!message)
        return;
    message->BeforePost();
    std::lock_guard lock(MessagingLock());
    TITCCustomManager *manager = ManagerOf(*message);
    if (!manager)
        return; // dropped: freed as it goes out of scope
    manager->FQueue.push_back(std::move(message));
    manager->ScheduleDelivery();
}

bool Subscribe(const std::shared_ptr<TITCCustomSubscription> &subscription)
{
    if (!subscription)
        return false;
    std::lock_guard lock(MessagingLock());
    TITCCustomManager *manager = ManagerOf(*subscription);
    if (!manager)
        return false;
    if (!manager->Listed(subscription.get()))
        manager->FSubscriptions.append(subscription);
    return true;
}

void Unsubscribe(const TITCCustomSubscription *subscription)
{
    if (!subscription)
        return;
    std::lock_guard lock(MessagingLock());
    if (TITCCustomManager *manager = ManagerOf(*subscription))
        manager->Drop(subscription);
}

bool IsSubscribed(const TITCCustomSubscription *subscription)
{
    std::lock_guard lock(MessagingLock());
    TITCCustomManager *manager = subscription ? ManagerOf(*subscription) : nullptr;
    return manager && manager->Listed(subscription);
}
