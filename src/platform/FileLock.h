#pragma once

// Inter-process locks on lock files (flock). A lock belongs to the open file, so
// two TFileLock objects on one path exclude each other even inside one process,
// and the kernel drops the lock when its holder dies. Lock files are never
// removed: removing one while another process waits on it would split the lock.

#include <QByteArrayView>
#include <QString>

namespace Platform {

class TFileLock
{
public:
    explicit TFileLock(QString lockFilePath);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    // Takes the lock exclusively, creating the lock file when missing. Waits at
    // most timeoutMs milliseconds (0: one try; negative: without limit). False
    // when the time ran out (LastError EWOULDBLOCK) or the file could not be
    // opened (LastError the system's error number).
    bool Lock(int timeoutMs);
    void Unlock();

    bool IsLocked() const { return FFd >= 0; }
    int LastError() const { return FLastError; }
    const QString &Path() const { return FPath; }

private:
    QString FPath;
    int FFd = -1;
    int FLastError = 0;
};

// The lock file of a named lock shared by all processes of this user's session:
// a file in $XDG_RUNTIME_DIR/quarvel-locks (else in the local application-data
// folder), its name made of the lock name with every byte outside [A-Za-z0-9._-]
// written as %XX. The folder is created when missing; empty when it cannot be.
QString NamedLockFilePath(QByteArrayView name);

// The named lock that guards changes to one file, kept with the session's
// locks rather than beside the file: a read-only folder (an installed program's)
// takes no lock file, and the user's folders gather none. Every path of the file
// (links followed) gives the same lock. Empty when there is no lock folder.
QString FileLockPath(const QString &file);

} // namespace Platform
