/*
 * Implements the process-wide registry of resource controllers and the manager that winds them
 * down. The addresses and IDs of all live controllers are kept in a registry that is never freed,
 * behind one recursive lock, so liveness checks still work after the manager is gone. A controller
 * joins the manager's list only from Register, once it is fully built. Finalize asks every listed
 * controller to finish, then runs the finalize handlers. The timer keeps polling the controllers,
 * and once the list is empty during finalization a posted AllReleasedMessage runs each released
 * handler once. Frees that cannot happen on the spot arrive later as posted deferred events,
 * checked again by address and ID.
 */
#include "app/ResMgr.h"

#include "app/DebugMessages.h"
#include "app/Exceptions.h"
#include "platform/Threads.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdlib>
#include <cxxabi.h>
#include <limits>
#include <utility>

namespace {

// The registry's state that must outlive the manager: its lock, the manager
// itself and every controller in existence with its ID. Never freed, since
// controllers may be freed after every other static object is gone.
struct TRegistry
{
    // Recursive because code that holds it calls into controllers that take it again, for example
    // FreeSelf inside a FinalizationRequest made from Walk, or IsAlive inside Free.
    std::recursive_mutex Lock;
    // Set by the manager's constructor and cleared at the end of its destructor.
    TResourceManager *Instance = nullptr;
    // Address to ID. A new controller created at a freed one's address gets a different ID, so
    // IsAlive can tell the two apart.
    QHash<const TCustomResourceController *, int> Live;
};

TRegistry &Registry()
{
    // Allocated and never deleted, so no static destructor can tear down the lock while a late
    // controller still uses it.
    static auto *registry = new TRegistry;
    return *registry;
}

// The counter of controller IDs and its own lock; never freed either, so an
// ID is always available.
struct TIdCounter
{
    std::mutex Lock;
    int Next = 0;
};

int NextControllerID()
{
    static auto *counter = new TIdCounter;
    std::lock_guard lock(counter->Lock);
    const int id = counter->Next;
    // Wraps to 0 after the largest int instead of overflowing. IDs can therefore repeat, but only
    // after 2^31 controllers.
    counter->Next = id == std::numeric_limits<int>::max() ? 0 : id + 1;
    return id;
}

const QString ManagerClass = QStringLiteral("TResourceManager");

} // namespace

QString ClassNameOf(const std::type_info &type)
{
    int status = 0;
    // Demangles through the Itanium C++ ABI; when that fails, the raw type name is used.
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString full = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    // Drop the namespaces outside any template arguments.
    qsizetype start = 0;
    int depth = 0;
    // Keeps the text after the last "::" found outside template brackets. For
    // "app::ns::TList<std::pair<int, int>>", starts become 5 and then 9, and the "std::" inside
    // the brackets is ignored, giving "TList<std::pair<int, int>>". The bound i + 1 keeps full[i +
    // 1] in range.
    for (qsizetype i = 0; i + 1 < full.size(); ++i) {
        const QChar c = full[i];
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (depth == 0 && c == u':' && full[i + 1] == u':')
            start = i + 2;
    }
    return full.mid(start);
}

// ---- TCustomResourceController

TCustomResourceController::TCustomResourceController()
    : ID(NextControllerID())
{
    // The controller counts as alive from construction on, but the manager's list sees it only
    // after Register.
    std::lock_guard lock(Registry().Lock);
    Registry().Live.insert(this, ID);
}

TCustomResourceController::~TCustomResourceController()
{
    Unregister();
}

bool TCustomResourceController::IsAlive(const TCustomResourceController *controller, int id)
{
    std::lock_guard lock(Registry().Lock);
    const auto it = Registry().Live.constFind(controller);
    return it != Registry().Live.cend() && it.value() == id;
}

void TCustomResourceController::Register()
{
    TRegistry &registry = Registry();
    std::lock_guard lock(registry.Lock);
    // Guards against adding the same controller to the manager twice.
    if (FRegistered)
        return;
    FRegistered = true;
    if (registry.Instance)
        registry.Instance->Add(this);
    else
        DebugMessage(Describe() + QStringLiteral(" создается при не определенном менеджере ресурсов!"));
}

void TCustomResourceController::Unregister()
{
    TRegistry &registry = Registry();
    std::lock_guard lock(registry.Lock);
    // Leaving Live comes first, so from here on IsAlive reports this address as gone. When the
    // derived destructor has already unregistered, the base destructor's call stops at this test.
    if (!registry.Live.remove(this) || !FRegistered)
        return;
    if (registry.Instance)
        registry.Instance->Remove(this);
    else
        DebugMessage(Describe() + QStringLiteral(" уничтожается при не определенном менеджере ресурсов!"));
}

void TCustomResourceController::FreeSelf()
{
    TRegistry &registry = Registry();
    std::lock_guard lock(registry.Lock);
    // A controller that has already left Live is being destroyed, so a free requested from inside
    // its destruction does nothing.
    if (!IsAlive(this, ID))
        return;
    // During the finalization request that Add makes at registration, the controller's constructor
    // is still on the stack. The manager therefore frees it later on its own thread instead of
    // deleting it here.
    if (FRegistering && registry.Instance)
        registry.Instance->PostDeferred(this, TResourceManager::TDeferred::Free);
    else
        delete this;
}

void TCustomResourceController::DeferFinalizationRequest()
{
    std::lock_guard lock(Registry().Lock);
    // Without a manager the repeated request is simply dropped.
    if (TResourceManager *manager = Registry().Instance)
        manager->PostDeferred(this, TResourceManager::TDeferred::FinalizationRequest);
}

QString TCustomResourceController::Describe() const
{
    // For example "#7 TThreadWaitingController; data class: TWorker; desc: loader", using the
    // class name of the dynamic type.
    QString text = u'#' + QString::number(ID) + u' ' + ClassNameOf(typeid(*this));
    if (!DataClass.isEmpty())
        text += QStringLiteral("; data class: ") + DataClass;
    if (!Description.isEmpty())
        text += QStringLiteral("; desc: ") + Description;
    return text;
}

void TCustomResourceController::FinalizationRequest()
{
    FinalizeRequested = true;
}

QString TCustomResourceController::GetKind() const
{
    return ClassNameOf(typeid(*this));
}

// ---- TResourceControllerRef

TResourceControllerRef::TResourceControllerRef(TResourceControllerRef &&other) noexcept
    : FController(std::exchange(other.FController, nullptr))
    , FID(other.FID)
{ }

TResourceControllerRef &TResourceControllerRef::operator=(TResourceControllerRef &&other) noexcept
{
    if (this != &other) {
        // Whatever this Ref already held is freed before it takes the other's controller.
        Free();
        FController = std::exchange(other.FController, nullptr);
        FID = other.FID;
    }
    return *this;
}

void TResourceControllerRef::Free()
{
    // Cleared before locking, so a second Free, or the destructor after Free, finds nothing to do.
    TCustomResourceController *controller = std::exchange(FController, nullptr);
    if (!controller)
        return;
    std::lock_guard lock(Registry().Lock);
    // Deletes only when the same controller still exists. The manager or the controller itself may
    // have freed it, or a new one may sit at the same address.
    if (TCustomResourceController::IsAlive(controller, FID))
        delete controller;
}

bool TResourceControllerRef::With(const std::function<void(TCustomResourceController &)> &action) const
{
    // The lock is held across the whole action. The deleting paths in this file take the same
    // lock, so the controller cannot be freed while the action uses it.
    std::lock_guard lock(Registry().Lock);
    if (!Alive())
        return false;
    action(*FController);
    return true;
}

std::unique_lock<std::recursive_mutex> TResourceControllerRef::LockControllers()
{
    // Create holds this lock while the controller is constructed and stored. A finalization
    // happening at the same moment on another thread cannot free it before the Ref records its ID.
    return std::unique_lock(Registry().Lock);
}

// ---- TThreadWaitingController

TThreadWaitingController::TThreadWaitingController(Platform::TThread *thread, const QString &description)
    : Thread(thread)
{
    // With a null thread the handle and DataClass stay empty, and ThreadRuns reports false.
    if (thread) {
        ThreadHandle = thread->Handle();
        DataClass = ClassNameOf(typeid(*thread));
    }
    Description = description;
    // Called last, as the constructor of the most derived class, so the manager never sees the
    // controller half-built.
    Register();
}

TThreadWaitingController::~TThreadWaitingController()
{
    Unregister();
}

QString TThreadWaitingController::GetKind() const
{
    return QStringLiteral("Ожидание потока");
}

bool TThreadWaitingController::ThreadRuns() const
{
    // Without a handle the end cannot be read, which counts as running.
    return Thread && (!ThreadHandle || !ThreadHandle->Finished());
}

void TThreadWaitingController::FinalizationRequest()
{
    TCustomResourceController::FinalizationRequest();
    // A thread that ended without freeing its waiter is noticed here: the pointer is dropped and
    // the case traced.
    if (Thread && !ThreadRuns()) {
        Thread = nullptr;
        DebugMessage(Describe() + QStringLiteral(": поток завершился без уведомления менеджера!"));
    }
    // Nothing left to wait for. FreeSelf defers the free when this request comes from
    // registration.
    if (!Thread)
        FreeSelf();
}

void TThreadWaitingController::Process(bool finalizing)
{
    // Only during finalization; before it, a waiter whose thread has ended stays registered.
    if (finalizing && !ThreadRuns())
        FreeSelf();
}

// ---- TResourceCallbackController

TResourceCallbackController::TResourceCallbackController(
    const QString &description, TMethod forceMethod, TMethod method)
    : FinalizationRequestMethod(std::move(method))
    , ForceFinalizationRequestMethod(std::move(forceMethod))
{
    Description = description;
    Register();
}

TResourceCallbackController::~TResourceCallbackController()
{
    Unregister();
}

QString TResourceCallbackController::GetKind() const
{
    return QStringLiteral("Вызов процедуры");
}

void TResourceCallbackController::FinalizationRequest()
{
    TCustomResourceController::FinalizationRequest();
    // The base call sets FinalizeRequested before the subsystem's method runs.
    CallTraced(FinalizationRequestMethod, QStringLiteral("FinalizationRequestMethod"));
}

void TResourceCallbackController::ForceFinalizationRequest()
{
    CallTraced(ForceFinalizationRequestMethod, QStringLiteral("ForceFinalizationRequestMethod"));
}

void TResourceCallbackController::CallTraced(const TMethod &method, const QString &name)
{
    if (!method)
        return;
    // The method may free this controller: keep what the call and the trace need.
    const QString description = Describe();
    const TMethod call = method;
    // Exceptions from the method are traced and not passed on, so one failing subsystem does not
    // interrupt the manager's walk.
    try {
        call();
    } catch (...) {
        DebugMessage(description + QStringLiteral(" - Exception in ") + name + QStringLiteral(": ")
            + ExceptionText(std::current_exception()));
    }
}

// ---- TFreeableObjectController

TFreeableObjectController::TFreeableObjectController(
    void *object, TDeleter deleter, const QString &dataClass, const QString &description)
    : Object(object)
    , FDeleter(deleter)
{
    DataClass = dataClass;
    Description = description;
    Register();
}

TFreeableObjectController::~TFreeableObjectController()
{
    Unregister();
}

QString TFreeableObjectController::GetKind() const
{
    return QStringLiteral("Освобождение объекта");
}

void TFreeableObjectController::FinalizationRequest()
{
    TCustomResourceController::FinalizationRequest();
    // The object is most likely still being built (it registers this controller
    // in its constructor): free it once that is over.
    if (Registering()) {
        // The request is repeated from a posted event. By then Add has cleared FRegistering, so
        // the object's constructor has finished.
        DeferFinalizationRequest();
        return;
    }
    // Cleared first, so that a repeated request never frees it twice.
    void *object = std::exchange(Object, nullptr);
    // Saved before the deleter runs, since the deleter normally frees this controller and the
    // later liveness check needs the ID.
    const int id = ID;
    if (object) {
        const QString description = Describe();
        const TDeleter deleter = FDeleter;
        try {
            deleter(object); // normally frees this controller too
        } catch (...) {
            DebugMessage(
                description + QStringLiteral(" при освобождении объекта: ") + ExceptionText(std::current_exception()));
        }
    }
    // Nothing is left to wait for, whether or not the object freed us.
    std::lock_guard lock(Registry().Lock);
    if (IsAlive(this, id))
        FreeSelf();
}

// ---- TResourceManager

class TResourceManager::TDeferredEvent : public QEvent
{
public:
    TDeferredEvent(TCustomResourceController *controller, TDeferred action)
        : QEvent(DeferredMessage)
        , Controller(controller)
        , ID(controller->ID)
        , Action(action)
    { }
    TCustomResourceController *Controller;
    int ID;
    TDeferred Action;
};

std::recursive_mutex &TResourceManager::Lock()
{
    return Registry().Lock;
}

TResourceManager::TResourceManager()
{
    std::lock_guard lock(Lock());
    // The check and the assignment happen under the same lock, so two managers constructed at the
    // same time cannot both become Instance.
    if (Registry().Instance)
        throw Exception(
            ManagerClass + QStringLiteral(" должен существовать в одном экземпляре, создавать его вручную не следует"));
    setObjectName(ManagerClass + QStringLiteral("Window"));
    Registry().Instance = this;
    FTimer.setInterval(TimerInterval);
    connect(&FTimer, &QTimer::timeout, this, &TResourceManager::TimerTimer);
    FTimer.start();
}

TResourceManager::~TResourceManager()
{
    FTimer.stop();
    std::lock_guard lock(Lock());
    // Set before the leftover controllers are deleted. Their Remove calls then do not post
    // AllReleasedMessage to a manager that is being destroyed.
    FDestroying = true;
    if (!Controllers.isEmpty()) {
        DebugMessage(ManagerClass
            + QStringLiteral(": не все ресурсы были освобождены к моменту уничтожения менеджера. Список ниже:"));
        Walk(
            [](TCustomResourceController *controller) {
                DebugMessage(controller->Describe());
                delete controller;
            },
            QString());
    }
    // Cleared only after the loop, so the controllers deleted above still unregister from this
    // manager.
    Registry().Instance = nullptr;
}

TResourceManager *ResourceManager()
{
    std::lock_guard lock(Registry().Lock);
    if (!Registry().Instance)
        DebugMessage(QStringLiteral(
            "Попытка доступа к уже освобожденному ResourceManager. Необходимо изменить порядок юнитов в uses!"));
    return Registry().Instance;
}

void TResourceManager::Add(TCustomResourceController *controller)
{
    std::lock_guard lock(Lock());
    if (Controllers.contains(controller))
        return;
    Controllers.append(controller);
    // Before finalization a new controller is only listed.
    if (!Finalizing)
        return;
    const int id = controller->ID;
    // A controller that joins after Finalize is asked to finish at once. FRegistering makes
    // FreeSelf post the free instead of deleting the object inside its own constructor, for
    // example a thread waiter built with a null thread.
    controller->FRegistering = true;
    RequestFinalization(controller);
    // The flag is touched only after checking the controller still exists.
    if (TCustomResourceController::IsAlive(controller, id))
        controller->FRegistering = false;
}

void TResourceManager::Remove(TCustomResourceController *controller)
{
    std::lock_guard lock(Lock());
    // Only the removal that empties the list during finalization posts the message.
    if (Controllers.removeOne(controller) && Controllers.isEmpty() && Finalizing && !FDestroying)
        PostMessage(AllReleasedMessage);
}

void TResourceManager::AddReleasedHandler(TReleasedHandler method, QObject *owner)
{
    std::lock_guard lock(Lock());
    // An owner may add several entries; each Remove call clears only its first one.
    ReleasedHandlers.append({ std::move(method), owner });
}

void TResourceManager::AddFinalizeHandler(TFinalizeHandler method, QObject *owner)
{
    std::lock_guard lock(Lock());
    FinalizeHandlers.append({ std::move(method), owner });
}

void TResourceManager::RemoveReleasedHandler(QObject *owner)
{
    std::lock_guard lock(Lock());
    for (TReleasedEntry &entry : ReleasedHandlers) {
        if (entry.Method && entry.Owner == owner) {
            // Emptied instead of erased, so the indices of later entries stay stable. Finalize and
            // WMAllReleased walk the lists by index and pass the index to finalize handlers.
            entry = {};
            return;
        }
    }
}

void TResourceManager::RemoveFinalizeHandler(QObject *owner)
{
    std::lock_guard lock(Lock());
    for (TFinalizeEntry &entry : FinalizeHandlers) {
        if (entry.Method && entry.Owner == owner) {
            entry = {};
            return;
        }
    }
}

void TResourceManager::Walk(const std::function<void(TCustomResourceController *)> &action, const QString &suffix)
{
    std::lock_guard lock(Lock());
    // The address and ID pairs are copied first, because the action may free controllers or remove
    // them from the list.
    QList<std::pair<TCustomResourceController *, int>> snapshot;
    snapshot.reserve(Controllers.size());
    for (TCustomResourceController *controller : std::as_const(Controllers))
        snapshot.append({ controller, controller->ID });
    // From the last registered to the first.
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        const auto [controller, id] = snapshot[i];
        // An earlier call may have freed it, and a new controller may sit at its address.
        if (!Controllers.contains(controller) || !TCustomResourceController::IsAlive(controller, id))
            continue;
        // The call may free the controller: keep what the trace needs.
        const QString description = suffix.isEmpty() ? QString() : controller->Describe();
        try {
            action(controller);
        } catch (...) {
            // With an empty suffix the description was not taken, so only the exception text is
            // traced.
            DebugMessage(description + suffix + ExceptionText(std::current_exception()));
        }
    }
}

void TResourceManager::RequestFinalization(TCustomResourceController *controller)
{
    // The description is taken before the call, since the request may free the controller.
    const QString description = controller->Describe();
    try {
        controller->FinalizationRequest();
    } catch (...) {
        DebugMessage(description + QStringLiteral("/Finalize: ") + ExceptionText(std::current_exception()));
    }
}

void TResourceManager::Finalize()
{
    {
        std::lock_guard lock(Lock());
        FinalizeStarted = QDateTime::currentDateTime();
        // Set before the walk, so a controller registered during it is asked to finish by Add.
        Finalizing = true;
        Walk([](TCustomResourceController *controller) { controller->FinalizationRequest(); },
            QStringLiteral("/Finalize: "));
    }
    // Handlers run outside the lock: they touch windows, and other threads must
    // still be able to let their controllers go meanwhile.
    for (qsizetype i = 0;; ++i) {
        TFinalizeHandler handler;
        {
            std::lock_guard lock(Lock());
            // The size is read again on each pass, so handlers added by earlier handlers also run.
            // Each handler is copied out under the lock and run without it.
            if (i >= FinalizeHandlers.size())
                break;
            handler = FinalizeHandlers[i].Method;
        }
        if (handler)
            handler(int(i));
    }
    std::lock_guard lock(Lock());
    // Covers finalizing with no controllers at all. A duplicate message is harmless, since
    // released handlers are cleared as they run.
    if (Controllers.isEmpty())
        PostMessage(AllReleasedMessage);
}

void TResourceManager::ForceFinalize()
{
    std::lock_guard lock(Lock());
    if (!Finalizing)
        DebugMessage(ManagerClass + QStringLiteral(": ForceFinalize без Finalize!"));
    // Deletes every controller still listed. Their destructors unregister them, which empties the
    // list.
    Walk([](TCustomResourceController *controller) { delete controller; }, QString());
}

void TResourceManager::TimerTimer()
{
    std::lock_guard lock(Lock());
    // Read under the lock, so every controller in this pass gets the same value.
    const bool finalizing = Finalizing;
    Walk([finalizing](TCustomResourceController *controller) { controller->Process(finalizing); },
        QStringLiteral(".Process: "));
    // Posted again on each tick while the list stays empty during finalization, as long as the
    // manager exists.
    if (Finalizing && Controllers.isEmpty())
        PostMessage(AllReleasedMessage);
}

void TResourceManager::WMAllReleased()
{
    // Checked again at delivery: a controller may have registered after the message was posted.
    if (!CanClose())
        return;
    // Each handler runs once: its entry is cleared as it is taken.
    for (qsizetype i = 0;; ++i) {
        TReleasedEntry entry;
        {
            std::lock_guard lock(Lock());
            if (i >= ReleasedHandlers.size())
                break;
            // The entry is taken and cleared under the lock, so a repeated message or a handler
            // that re-enters never runs it twice.
            entry = std::exchange(ReleasedHandlers[i], {});
        }
        if (!entry.Method)
            continue;
        try {
            entry.Method(entry.Owner);
        } catch (...) {
            DebugMessage(ManagerClass + QStringLiteral(": ") + ExceptionText(std::current_exception()));
        }
    }
}

void TResourceManager::Deferred(TCustomResourceController *controller, int id, TDeferred action)
{
    std::lock_guard lock(Lock());
    // Skips a controller freed since the event was posted, including one whose address has been
    // reused.
    if (!Controllers.contains(controller) || !TCustomResourceController::IsAlive(controller, id))
        return;
    if (action == TDeferred::Free)
        delete controller;
    else
        RequestFinalization(controller);
}

bool TResourceManager::event(QEvent *event)
{
    switch (int(event->type())) {
    case AllReleasedMessage:
        WMAllReleased();
        return true;
    case FinalizeMessage:
        Finalize();
        return true;
    case ForceFinalizeMessage:
        ForceFinalize();
        return true;
    case DeferredMessage: {
        // The cast holds because only PostDeferred creates events of this type.
        const auto *deferred = static_cast<TDeferredEvent *>(event);
        Deferred(deferred->Controller, deferred->ID, deferred->Action);
        return true;
    }
    default:
        return QObject::event(event);
    }
}

void TResourceManager::PostMessage(QEvent::Type type)
{
    // Qt takes ownership of the event and delivers it on the manager's thread, which lets
    // PostFinalize work from any thread.
    QCoreApplication::postEvent(this, new QEvent(type));
}

void TResourceManager::PostDeferred(TCustomResourceController *controller, TDeferred action)
{
    QCoreApplication::postEvent(this, new TDeferredEvent(controller, action));
}

bool TResourceManager::CanClose() const
{
    std::lock_guard lock(Lock());
    // CanClose and IsWaiting split the finalizing state by whether any controller is left.
    return Controllers.isEmpty() && Finalizing;
}

bool TResourceManager::IsWaiting() const
{
    std::lock_guard lock(Lock());
    return !Controllers.isEmpty() && Finalizing;
}

bool TResourceManager::IsFinalizing() const
{
    std::lock_guard lock(Lock());
    return Finalizing;
}

QDateTime TResourceManager::FinalizeStartTime() const
{
    std::lock_guard lock(Lock());
    return FinalizeStarted;
}

int TResourceManager::ControllerCount() const
{
    std::lock_guard lock(Lock());
    return int(Controllers.size());
}

QStringList TResourceManager::DescribeControllers() const
{
    std::lock_guard lock(Lock());
    QStringList result;
    for (const TCustomResourceController *controller : Controllers)
        result.append(controller->Describe());
    return result;
}
