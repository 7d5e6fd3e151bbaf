#pragma once

// The resource manager: a process-wide registry of resource controllers, each
// standing for one thing that must be finished before the program may end (a
// running thread, a subsystem to wind down, an object to free). The first close
// request of the main window asks every controller to finish; the manager polls
// them every 5000 ms and, once none is left, lets the window close. A second close
// request drops what is left.
//
// Controllers are created and destroyed on any thread. The manager may free a
// controller before its owner does (a thread waiter that found its thread ended,
// a forced end), so owners hold them through TResourceControllerRef and never
// delete them themselves.

#include <QDateTime>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace Platform {
class TThread;
class TThreadHandle;
} // namespace Platform

// A class name as the program's code spells it: without namespaces.
QString ClassNameOf(const std::type_info &type);

class TCustomResourceController
{
public:
    TCustomResourceController(const TCustomResourceController &) = delete;
    TCustomResourceController &operator=(const TCustomResourceController &) = delete;

    QString DataClass;
    QString Description;
    int ID = -1; // 0, 1, 2, ... in creation order
    std::atomic<bool> FinalizeRequested { false };

    // "#" + ID + " " + class name [+ "; data class: " + DataClass] [+ "; desc: " + Description]
    virtual QString Describe() const;
    // The manager asks the controller to finish; the controller may free itself here.
    virtual void FinalizationRequest();
    virtual void ForceFinalizationRequest() { }
    // Every 5000 ms on the interface thread; the controller may free itself here.
    virtual void Process(bool finalizing) { }
    virtual QString GetDataClass() const { return DataClass; }
    virtual QString GetKind() const;

    // True while the controller with this address and ID exists; never touches a freed one.
    static bool IsAlive(const TCustomResourceController *controller, int id);

protected:
    // Takes the next ID. Registration waits for Register, which the most derived
    // constructor calls last, so that the manager never sees half an object.
    TCustomResourceController();
    // The most derived destructor calls Unregister first, for the same reason;
    // this one does it for classes that do not.
    virtual ~TCustomResourceController();

    void Register();
    void Unregister();
    // Frees the controller. While it is still being constructed (a finalization
    // request during registration) the manager frees it a moment later on the
    // interface thread, so that its creator never gets a freed object back.
    void FreeSelf();
    // True during the finalization request that registration makes.
    bool Registering() const { return FRegistering; }
    // Repeats the finalization request a moment later on the interface thread.
    void DeferFinalizationRequest();

private:
    friend class TResourceManager;
    friend class TResourceControllerRef;

    bool FRegistered = false;
    bool FRegistering = false;
};

// An owner's hold on a controller: frees it when dropped, unless the manager
// has freed it already.
class TResourceControllerRef
{
public:
    TResourceControllerRef() = default;
    TResourceControllerRef(TResourceControllerRef &&other) noexcept;
    TResourceControllerRef &operator=(TResourceControllerRef &&other) noexcept;
    ~TResourceControllerRef() { Free(); }

    // Creates a controller; the manager cannot free it before the Ref holds it.
    template<class T, class... Args> static TResourceControllerRef Create(Args &&...args);

    // Frees the controller unless it is already gone.
    void Free();
    // Lets go without freeing: the controller frees itself or the manager does.
    void Release() { FController = nullptr; }
    bool Alive() const { return FController && TCustomResourceController::IsAlive(FController, FID); }
    // Calls action with the controller while it cannot go away; false when it is gone.
    bool With(const std::function<void(TCustomResourceController &)> &action) const;
    int ID() const { return FID; }

private:
    static std::unique_lock<std::recursive_mutex> LockControllers();

    TCustomResourceController *FController = nullptr;
    int FID = -1;
};

// The controllers' destructors are private: they are freed through a Ref, by
// the manager or by themselves.

// Waits for a thread: goes away with the thread object (whose destructor frees
// it) or frees itself once the manager finalizes and the thread has ended.
class TThreadWaitingController final : public TCustomResourceController
{
public:
    TThreadWaitingController(Platform::TThread *thread, const QString &description);

    QString GetKind() const override;
    void FinalizationRequest() override;
    void Process(bool finalizing) override;

    // Known and not ended; never waits.
    bool ThreadRuns() const;

    Platform::TThread *Thread; // cleared when found ended; never used to reach the object
    std::shared_ptr<const Platform::TThreadHandle> ThreadHandle;

private:
    ~TThreadWaitingController() override;
};

// Tells a subsystem to wind down; the subsystem frees the controller when done.
class TResourceCallbackController final : public TCustomResourceController
{
public:
    using TMethod = std::function<void()>;

    TResourceCallbackController(const QString &description, TMethod forceMethod, TMethod method);

    QString GetKind() const override;
    void FinalizationRequest() override;
    void ForceFinalizationRequest() override;

    TMethod FinalizationRequestMethod;
    TMethod ForceFinalizationRequestMethod;

private:
    ~TResourceCallbackController() override;
    void CallTraced(const TMethod &method, const QString &name);
};

// Frees an object when finalization starts. The object normally frees this
// controller as it goes; when it does not, the controller frees itself.
class TFreeableObjectController final : public TCustomResourceController
{
public:
    template<class T>
    TFreeableObjectController(T *object, const QString &description)
        : TFreeableObjectController(
            object, [](void *p) { delete static_cast<T *>(p); }, object ? ClassNameOf(typeid(*object)) : QString(),
            description)
    { }

    QString GetKind() const override;
    void FinalizationRequest() override;

    void *Object; // cleared once freed

private:
    ~TFreeableObjectController() override;

    using TDeleter = void (*)(void *);
    TFreeableObjectController(void *object, TDeleter deleter, const QString &dataClass, const QString &description);

    TDeleter FDeleter;
};

class TResourceManager : public QObject
{
    Q_OBJECT
public:
    using TReleasedHandler = std::function<void(QObject *owner)>;
    using TFinalizeHandler = std::function<void(int index)>;

    // The manager's window messages, delivered on the interface thread.
    static constexpr QEvent::Type AllReleasedMessage = QEvent::Type(QEvent::User + 1);
    static constexpr QEvent::Type FinalizeMessage = QEvent::Type(QEvent::User + 2);
    static constexpr QEvent::Type ForceFinalizeMessage = QEvent::Type(QEvent::User + 3);
    static constexpr int TimerInterval = 5000;

    // Only one may exist: a second raises Exception.
    TResourceManager();
    // Lists and frees the controllers still registered.
    ~TResourceManager() override;

    // Called by the controllers themselves, on any thread.
    void Add(TCustomResourceController *controller);
    void Remove(TCustomResourceController *controller);

    // The owner identifies the entry for removal and is handed to a released handler.
    void AddReleasedHandler(TReleasedHandler method, QObject *owner);
    void AddFinalizeHandler(TFinalizeHandler method, QObject *owner);
    // Clear the first entry of that owner.
    void RemoveReleasedHandler(QObject *owner);
    void RemoveFinalizeHandler(QObject *owner);

    // Interface thread only.
    void Finalize();
    void ForceFinalize();
    // The timer's handler: lets every controller process, then checks whether all are gone.
    void TimerTimer();

    // Any thread: post the manager's window messages.
    void PostFinalize() { PostMessage(FinalizeMessage); }
    void PostForceFinalize() { PostMessage(ForceFinalizeMessage); }

    // No controller left and finalizing.
    bool CanClose() const;
    // Controllers left and finalizing.
    bool IsWaiting() const;
    bool IsFinalizing() const;
    QDateTime FinalizeStartTime() const;
    int ControllerCount() const;
    // Describe of every registered controller, in registration order.
    QStringList DescribeControllers() const;
    const QTimer &Timer() const { return FTimer; }

protected:
    bool event(QEvent *event) override;

private:
    friend class TCustomResourceController;
    friend class TResourceControllerRef;

    enum class TDeferred { Free, FinalizationRequest };
    class TDeferredEvent;
    static constexpr QEvent::Type DeferredMessage = QEvent::Type(QEvent::User + 4);

    struct TReleasedEntry
    {
        TReleasedHandler Method;
        QObject *Owner;
    };
    struct TFinalizeEntry
    {
        TFinalizeHandler Method;
        QObject *Owner;
    };

    // One lock for the registry of the whole process: it outlives the manager, so
    // a controller that goes away on another thread while the manager is being
    // destroyed never touches a freed lock.
    static std::recursive_mutex &Lock();

    void PostMessage(QEvent::Type type);
    void PostDeferred(TCustomResourceController *controller, TDeferred action);
    void WMAllReleased();
    void Deferred(TCustomResourceController *controller, int id, TDeferred action);
    // Calls action on every registered controller from the last to the first,
    // skipping those freed meanwhile; exceptions are traced with the suffix.
    void Walk(const std::function<void(TCustomResourceController *)> &action, const QString &suffix);
    void RequestFinalization(TCustomResourceController *controller);

    QList<TCustomResourceController *> Controllers;
    QList<TReleasedEntry> ReleasedHandlers;
    QList<TFinalizeEntry> FinalizeHandlers;
    bool Finalizing = false;
    QDateTime FinalizeStarted;
    bool FDestroying = false;
    QTimer FTimer;
};

// The single manager; nullptr (with a debug trace) once it is gone.
TResourceManager *ResourceManager();

template<class T, class... Args> TResourceControllerRef TResourceControllerRef::Create(Args &&...args)
{
    const auto lock = LockControllers();
    TResourceControllerRef ref;
    T *controller = new T(std::forward<Args>(args)...);
    ref.FController = controller;
    ref.FID = controller->ID;
    return ref;
}
