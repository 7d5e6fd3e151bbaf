/*
 * TCallbacks keeps callbacks in ascending priority, each tied to an owner key and a routine
 * identity. AddHandler rejects an entry that matches one already present in both owner and
 * routine, and AddListener rejects one that matches in routine alone. RemoveOwner and Clear drop
 * entries. Notify calls the entries in order and must cope with handlers that change or destroy
 * the list during the call.
 */
#include "library/Callbacks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct TSender
{
    std::string name;
};

// A subscriber that records the calls of its two routines.
struct TRecorder
{
    explicit TRecorder(std::string tag, std::string *log)
        : tag(std::move(tag))
        , log(log)
    {
    }
    // These are two routines of one class, so recorders a and b give the same routine identity
    // when they pass the same member.
    void Changed(TSender *sender) { *log += tag + ":" + sender->name + " "; }
    void Other(TSender *) { *log += tag + "! "; }

    std::string tag;
    std::string *log;
};

std::string g_freeLog;
void FreeHandler(TSender *sender)
{
    g_freeLog += sender->name;
}

} // namespace

TEST(Callbacks, CallsInAscendingPriorityThenOrderOfAdding)
{
    std::string log;
    TRecorder a("a", &log), b("b", &log), c("c", &log);
    TCallbacks<TSender> list;
    list.AddHandler(nullptr, 5, {&a, &TRecorder::Changed});
    list.AddHandler(&b, 0, {&b, &TRecorder::Changed});
    list.AddHandler(&c, 5, {&c, &TRecorder::Changed});
    list.AddHandler(&c, -1, {&c, &TRecorder::Other});
    TSender sender{"s"};
    list.Notify(&sender);
    // Priority -1 runs first, then 0, then the two at 5 in the order they were added, a before c.
    EXPECT_EQ(log, "c! b:s a:s c:s ");
}

TEST(Callbacks, AddRulesCompareTheRoutineWhateverItsObject)
{
    std::string log;
    TRecorder a("a", &log), b("b", &log);
    const int owner1 = 0, owner2 = 0;

    TCallbacks<TSender> listeners;
    listeners.AddListener(&owner1, 0, {&a, &TRecorder::Changed});
    listeners.AddListener(&owner2, 0, {&b, &TRecorder::Changed}); // same routine: not added
    listeners.AddListener(&owner2, 0, {&b, &TRecorder::Other});
    EXPECT_EQ(listeners.Count(), 2);

    TCallbacks<TSender> handlers;
    handlers.AddHandler(&owner1, 0, {&a, &TRecorder::Changed});
    handlers.AddHandler(&owner2, 0, {&b, &TRecorder::Changed}); // another owner key: added
    handlers.AddHandler(&owner1, 0, {&b, &TRecorder::Changed}); // same owner and routine: not added
    // Null is an owner key of its own, so this entry is added; the next one, with a null owner and
    // the same routine, is rejected whatever its priority.
    handlers.AddHandler(nullptr, 0, {&a, &TRecorder::Changed});
    handlers.AddHandler(nullptr, 3, {&b, &TRecorder::Changed});
    EXPECT_EQ(handlers.Count(), 3);

    // Plain functions and keyed callables are routines too.
    static const char key = 0;
    // The listener rule checks the routine against entries added either way, so the second
    // FreeHandler and the second keyed lambda are rejected: 3 + 2 gives 5.
    handlers.AddListener(nullptr, 0, &FreeHandler);
    handlers.AddListener(&owner1, 0, &FreeHandler);
    // OfKey gives a lambda an identity from the key's address, so both lambdas count as one
    // routine.
    handlers.AddListener(nullptr, 0, {TRoutineId::OfKey(&key), [&log](TSender *) { log += "key "; }});
    handlers.AddListener(&owner2, 0, {TRoutineId::OfKey(&key), [&log](TSender *) { log += "again "; }});
    EXPECT_EQ(handlers.Count(), 5);

    TSender sender{"s"};
    g_freeLog.clear();
    handlers.Notify(&sender);
    // The order is owner1's a, owner2's b, the null-owned a, then the keyed lambda; FreeHandler
    // writes only to g_freeLog.
    EXPECT_EQ(log, "a:s b:s a:s key ");
    EXPECT_EQ(g_freeLog, "s");
}

TEST(Callbacks, RemoveOwnerAndClear)
{
    std::string log;
    TRecorder a("a", &log), b("b", &log);
    TCallbacks<TSender> list;
    list.AddHandler(&a, 0, {&a, &TRecorder::Changed});
    list.AddHandler(&a, 1, {&a, &TRecorder::Other});
    list.AddHandler(&b, 0, {&b, &TRecorder::Changed});
    list.AddHandler(nullptr, 0, {&b, &TRecorder::Other});
    list.RemoveOwner(&a);
    EXPECT_EQ(list.Count(), 2);
    // Null is removed like any other owner key.
    list.RemoveOwner(nullptr);
    EXPECT_EQ(list.Count(), 1);
    TSender sender{"s"};
    list.Notify(&sender);
    EXPECT_EQ(log, "b:s ");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.Notify(&sender);
    EXPECT_EQ(log, "b:s ");
}

TEST(Callbacks, HandlersMayChangeTheListWhileItNotifies)
{
    std::string log;
    TRecorder late("late", &log), gone("gone", &log);
    TCallbacks<TSender> list;
    static const char remover = 0, adder = 0;
    list.AddHandler(nullptr, 0, {TRoutineId::OfKey(&remover), [&](TSender *) {
                                     log += "remove ";
                                     list.RemoveOwner(&gone);
                                 }});
    list.AddHandler(nullptr, 1, {TRoutineId::OfKey(&adder), [&](TSender *) {
                                     log += "add ";
                                     // This entry is added during Notify at a priority below the
                                     // one running, and this pass does not reach it.
                                     list.AddHandler(&late, -5, {&late, &TRecorder::Changed});
                                 }});
    list.AddHandler(&gone, 2, {&gone, &TRecorder::Changed});
    TSender sender{"s"};
    list.Notify(&sender);
    EXPECT_EQ(log, "remove add "); // the removed entry is skipped, the added one waits
    log.clear();
    list.Notify(&sender);
    // The adder's repeated AddHandler matches owner and routine and is rejected, so late runs only
    // once.
    EXPECT_EQ(log, "late:s remove add ");
}

TEST(Callbacks, ListDestroyedByItsOwnHandler)
{
    auto list = std::make_unique<TCallbacks<TSender>>();
    int calls = 0;
    static const char first = 0, second = 0;
    list->AddHandler(nullptr, 0, {TRoutineId::OfKey(&first), [&](TSender *) {
                                      ++calls;
                                      // Notify must stop without touching the freed list, so the
                                      // second handler never runs.
                                      list.reset();
                                  }});
    list->AddHandler(nullptr, 0, {TRoutineId::OfKey(&second), [&](TSender *) { ++calls; }});
    TSender sender{"s"};
    list->Notify(&sender);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(list, nullptr);
}
