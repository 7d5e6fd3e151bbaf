#pragma once

// A named lock shared by all processes of this user's session, taken with a
// bounded number of attempts within a bounded total waiting time. On this
// platform the lock is a lock file (platform/FileLock.h) named after the lock.

#include <QByteArray>

#include <functional>
#include <memory>

namespace Platform {
class TFileLock;
}

class TMutexSyncronizer
{
public:
    explicit TMutexSyncronizer(QByteArray name);
    ~TMutexSyncronizer();
    TMutexSyncronizer(const TMutexSyncronizer &) = delete;
    TMutexSyncronizer &operator=(const TMutexSyncronizer &) = delete;

    const QByteArray &Name() const { return FName; }
    bool Owned() const { return FOwned; }
    int Tries() const { return FTries; }
    // Tries := count, or 1 for 0; a negative count makes Acquire try nothing.
    void SetTries(int count);

    // Takes the lock. Each attempt that finds it held waits for the holder's
    // release at most Timeout / Tries milliseconds; the next attempt then takes
    // it if it is free. The result is Owned.
    bool Acquire();
    void Release();

    // Total time, in milliseconds, that Acquire may wait.
    int Timeout = 5000;
    // Called between two attempts.
    std::function<void(TMutexSyncronizer &)> OnWait;

private:
    QByteArray FName;
    bool FOwned = false;
    std::unique_ptr<Platform::TFileLock> FHandle;
    int FTries = 5;
};
