/*
 * Entries live in a state held by shared pointer. NotifyAll keeps its own reference and a copy of
 * the entry vector, so a handler may add, remove or destroy the list while it runs. The entries
 * themselves are shared and carry a removed flag, so the snapshot skips entries removed in the
 * meantime.
 */
#include "library/Callbacks.h"

#include <algorithm>

struct TCallbacksBase::TEntry
{
    const void *owner;
    qint32 priority;
    TRoutineId routine;
    TCall call;
    // Set by RemoveOwner and Clear, so a running NotifyAll holding the entry no longer calls it.
    bool removed = false;
};

// Shared with a running Notify, so that a handler may change or destroy the list.
struct TCallbacksBase::TState
{
    std::vector<std::shared_ptr<TEntry>> entries;
    bool destroyed = false;
};

TRoutineId TRoutineId::OfKey(const void *key)
{
    // Typed as const void *, so a key identity never equals a method or function identity with the
    // same bits.
    TRoutineId id(typeid(const void *));
    std::memcpy(id.FBits.data(), &key, sizeof(key));
    return id;
}

bool TRoutineId::operator==(const TRoutineId &other) const
{
    // An empty identity equals only another empty one.
    if (FType == nullptr || other.FType == nullptr)
        return FType == other.FType;
    return *FType == *other.FType && FBits == other.FBits;
}

TCallbacksBase::TCallbacksBase()
    : FState(std::make_shared<TState>())
{
}

TCallbacksBase::~TCallbacksBase()
{
    // Marking every entry removed and the state destroyed stops a NotifyAll still running in a
    // handler, since it holds the state beyond this object's life.
    Clear();
    FState->destroyed = true;
}

void TCallbacksBase::Add(const void *owner, qint32 priority, const TRoutineId &routine, TCall call,
                         bool sameOwnerOnly)
{
    auto &entries = FState->entries;
    const bool present = std::any_of(entries.cbegin(), entries.cend(), [&](const std::shared_ptr<TEntry> &entry) {
        return entry->routine == routine && (!sameOwnerOnly || entry->owner == owner);
    });
    if (present)
        return;
    // After every entry of the same or a lower priority.
    const auto at = std::upper_bound(entries.begin(), entries.end(), priority,
                                     [](qint32 p, const std::shared_ptr<TEntry> &entry) { return p < entry->priority; });
    entries.insert(at, std::make_shared<TEntry>(TEntry{owner, priority, routine, std::move(call)}));
}

void TCallbacksBase::RemoveOwner(const void *owner)
{
    auto &entries = FState->entries;
    std::erase_if(entries, [owner](const std::shared_ptr<TEntry> &entry) {
        if (entry->owner != owner)
            return false;
        entry->removed = true;
        return true;
    });
}

void TCallbacksBase::Clear()
{
    for (const auto &entry : FState->entries)
        entry->removed = true;
    FState->entries.clear();
}

int TCallbacksBase::Count() const
{
    return int(FState->entries.size());
}

void TCallbacksBase::NotifyAll(const void *sender)
{
    const std::shared_ptr<TState> state = FState;
    // A copy, so entries added during this call wait for the next one.
    const std::vector<std::shared_ptr<TEntry>> entries = state->entries;
    for (const auto &entry : entries) {
        // The list was destroyed by a handler; nothing else may be called.
        if (state->destroyed)
            return;
        if (!entry->removed)
            entry->call(sender);
    }
}
