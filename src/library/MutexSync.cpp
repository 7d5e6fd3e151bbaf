#include "library/MutexSync.h"

#include "platform/FileLock.h"

#include <cerrno>

TMutexSyncronizer::TMutexSyncronizer(QByteArray name)
    : FName(std::move(name))
{
}

TMutexSyncronizer::~TMutexSyncronizer()
{
    Release();
}

void TMutexSyncronizer::SetTries(int count)
{
    FTries = count == 0 ? 1 : count;
}

bool TMutexSyncronizer::Acquire()
{
    if (FOwned)
        return true;
    const QString path = Platform::NamedLockFilePath(FName);
    for (int attempt = 0; attempt < FTries; ++attempt) {
        auto lock = std::make_unique<Platform::TFileLock>(path);
        if (!path.isEmpty() && lock->Lock(0)) {
            FHandle = std::move(lock);
            FOwned = true;
            break;
        }
        // Held by another: wait for its release; the next attempt takes it.
        // A lock file that cannot be opened at all leaves nothing to wait for.
        if (!path.isEmpty() && lock->LastError() == EWOULDBLOCK) {
            Platform::TFileLock waiter(path);
            if (waiter.Lock(Timeout / FTries))
                waiter.Unlock();
        }
        if (attempt + 1 < FTries && OnWait)
            OnWait(*this);
    }
    return FOwned;
}

void TMutexSyncronizer::Release()
{
    if (!FOwned)
        return;
    FHandle.reset();
    FOwned = false;
}
