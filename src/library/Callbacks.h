#pragma once

// Ordered, prioritised subscriber lists through which an object announces an
// event to whoever registered for it.
//
// A handler is a routine bound to an object and called with the sender of the
// event. Handlers are std::function objects paired with an explicit identity of
// their routine (TRoutineId), because the add rules ask whether two handlers are
// "the same routine": the same code, whatever object each is bound to.
//   - A member function handler, THandler(object, &Class::Method), is identified
//     by its member-function pointer. A virtual member counts as one routine for
//     all its overrides, as it names one slot.
//   - A plain function handler, THandler(&Function), by the function's address.
//   - Any other callable (a lambda) needs a key of the caller's choosing:
//     THandler(TRoutineId::OfKey(&someStaticTag), callable).
//
// Notify calls the entries that exist when it starts, in ascending priority and,
// within a priority, in the order of adding. A handler may add or remove entries
// (or destroy the list): removed entries are not called any more, added ones are
// called from the next Notify on.

#include <QObject>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class TRoutineId
{
public:
    TRoutineId() = default;

    template<class TMember, class TClass>
    static TRoutineId OfMethod(TMember TClass::*method)
    {
        static_assert(sizeof(method) <= sizeof(Bits));
        TRoutineId id(typeid(method));
        std::memcpy(id.FBits.data(), &method, sizeof(method));
        return id;
    }

    template<class TResult, class... TArgs>
    static TRoutineId OfFunction(TResult (*function)(TArgs...))
    {
        static_assert(sizeof(function) <= sizeof(Bits));
        TRoutineId id(typeid(function));
        std::memcpy(id.FBits.data(), &function, sizeof(function));
        return id;
    }

    // A routine named by an address the caller keeps for it.
    static TRoutineId OfKey(const void *key);

    bool IsEmpty() const { return FType == nullptr; }
    bool operator==(const TRoutineId &other) const;

private:
    using Bits = std::array<unsigned char, 2 * sizeof(void *)>;
    explicit TRoutineId(const std::type_info &type)
        : FType(&type)
    {
    }

    const std::type_info *FType = nullptr;
    Bits FBits{};
};

// The list itself, without the sender's type.
class TCallbacksBase
{
public:
    TCallbacksBase();
    ~TCallbacksBase();
    TCallbacksBase(const TCallbacksBase &) = delete;
    TCallbacksBase &operator=(const TCallbacksBase &) = delete;

    // Removes every entry of that owner key.
    void RemoveOwner(const void *owner);
    void Clear();
    int Count() const;

protected:
    using TCall = std::function<void(const void *sender)>;
    // Adds an entry unless one with the same routine is there: of the same
    // owner key (sameOwnerOnly) or of any.
    void Add(const void *owner, qint32 priority, const TRoutineId &routine, TCall call, bool sameOwnerOnly);
    void NotifyAll(const void *sender);

private:
    struct TEntry;
    struct TState;
    std::shared_ptr<TState> FState;
};

template<class TSender = QObject>
class TCallbacks : public TCallbacksBase
{
public:
    class THandler
    {
    public:
        template<class TObject, class TClass>
        THandler(TObject *object, void (TClass::*method)(TSender *))
            : Routine(TRoutineId::OfMethod(method))
            , Call([object, method](TSender *sender) { (object->*method)(sender); })
        {
        }
        THandler(void (*function)(TSender *))
            : Routine(TRoutineId::OfFunction(function))
            , Call(function)
        {
        }
        THandler(TRoutineId routine, std::function<void(TSender *)> call)
            : Routine(routine)
            , Call(std::move(call))
        {
        }

        TRoutineId Routine;
        std::function<void(TSender *)> Call;
    };

    // Adds the handler unless this owner key already has an entry of the same routine.
    void AddHandler(const void *owner, qint32 priority, THandler handler)
    {
        Add(owner, priority, handler.Routine, wrap(std::move(handler.Call)), true);
    }
    // Adds the handler unless any entry has the same routine, whatever its owner key.
    void AddListener(const void *owner, qint32 priority, THandler handler)
    {
        Add(owner, priority, handler.Routine, wrap(std::move(handler.Call)), false);
    }
    void Notify(TSender *sender) { NotifyAll(sender); }

private:
    static TCall wrap(std::function<void(TSender *)> call)
    {
        return [call = std::move(call)](const void *sender) {
            call(static_cast<TSender *>(const_cast<void *>(sender)));
        };
    }
};
