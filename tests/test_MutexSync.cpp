/*
 * Tests a named lock: two TMutexSyncronizer objects with one name exclude each other, while a lock
 * with another name is independent. Acquire makes up to Tries attempts and calls OnWait between
 * them. Release or destruction frees the lock.
 */
#include "library/MutexSync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(MutexSync, OneHolderAtATime)
{
    TMutexSyncronizer first("quarvel test lock");
    EXPECT_EQ(first.Timeout, 5000);
    EXPECT_EQ(first.Tries(), 5);
    EXPECT_FALSE(first.Owned());
    EXPECT_TRUE(first.Acquire());
    // Acquiring a lock that is already owned succeeds again.
    EXPECT_TRUE(first.Acquire()); // already owned

    TMutexSyncronizer second("quarvel test lock");
    second.Timeout = 60;
    second.SetTries(3);
    int waits = 0;
    second.OnWait = [&](TMutexSyncronizer &self) {
        EXPECT_EQ(&self, &second);
        ++waits;
    };
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(waits, 2); // between the three attempts
    EXPECT_TRUE(TMutexSyncronizer("another lock").Acquire());

    first.Release();
    EXPECT_FALSE(first.Owned());
    EXPECT_TRUE(second.Acquire());
}

TEST(MutexSync, DestructionReleases)
{
    {
        // Leaving this scope destroys holder, which frees the lock for next's single attempt.
        TMutexSyncronizer holder("quarvel scoped lock");
        ASSERT_TRUE(holder.Acquire());
    }
    TMutexSyncronizer next("quarvel scoped lock");
    next.SetTries(1);
    next.Timeout = 10;
    EXPECT_TRUE(next.Acquire());
}

TEST(MutexSync, TriesZeroMakesOneAttemptAndNegativeNone)
{
    TMutexSyncronizer holder("quarvel tries lock");
    ASSERT_TRUE(holder.Acquire());
    TMutexSyncronizer waiter("quarvel tries lock");
    waiter.SetTries(0);
    // Zero tries are stored as one: a single attempt, with no OnWait.
    EXPECT_EQ(waiter.Tries(), 1);
    waiter.Timeout = 30;
    int waits = 0;
    waiter.OnWait = [&](TMutexSyncronizer &) { ++waits; };
    EXPECT_FALSE(waiter.Acquire());
    EXPECT_EQ(waits, 0);

    holder.Release();
    TMutexSyncronizer none("quarvel tries lock");
    none.SetTries(-1);
    // Negative tries make no attempt, so this fails even though the lock is free.
    EXPECT_FALSE(none.Acquire());
    EXPECT_TRUE(waiter.Acquire());
}

TEST(MutexSync, ReleaseDuringTheWaitServesTheNextAttemptOnly)
{
    using namespace std::chrono_literals;
    // The holder is freed 50 ms into the waiter's first wait. With one try the waiter still fails;
    // with two tries it succeeds on the second attempt.
    for (const int tries : {1, 2}) {
        TMutexSyncronizer holder("quarvel released lock");
        ASSERT_TRUE(holder.Acquire());
        std::thread releaser([&] {
            std::this_thread::sleep_for(50ms);
            holder.Release();
        });
        TMutexSyncronizer waiter("quarvel released lock");
        waiter.SetTries(tries);
        waiter.Timeout = 20000 * tries; // the wait ends with the release, long before this
        const auto start = std::chrono::steady_clock::now();
        const bool acquired = waiter.Acquire();
        // Joined before holder goes out of scope, since the thread uses it by reference.
        releaser.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(acquired, tries == 2) << tries;
    }
}
