/*
 * Keeps a file beside the program and its copy in the local application-data folder equal:
 * SyncSharedFile resolves both paths, chooses the copy direction by which files exist and then by
 * last-write time, and copyLocked copies under a named lock. Every outcome sets errno: 0 on
 * success, else the reason.
 */
#include "library/SharedFiles.h"

#include "app/PathUtils.h"
#include "app/SpecFolders.h"
#include "app/WideSysUtils.h"
#include "library/MutexSync.h"
#include "platform/AtomicFile.h"
#include "platform/CodePages.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>

namespace {

// Lets each failure path set its reason and return false in one statement.
bool fail(int error)
{
    errno = error;
    return false;
}

// Copies source over destination while holding the file's named lock.
bool copyLocked(const QString &source, const QString &destination, const QString &sharedName)
{
    TMutexSyncronizer lock(Platform::ToWin1251(sharedName));
    lock.Timeout = 5000;
    // A single try: when another process holds the lock past 5000 ms, the sync fails rather than
    // waits again.
    lock.SetTries(1);
    if (!lock.Acquire())
        return fail(ERROR_LOCK_VIOLATION);
    if (const int error = Platform::CopyFileAtomically(source, destination))
        return fail(error);
    lock.Release();
    errno = 0;
    return true;
}

} // namespace

QString SharedFilesFolder()
{
    return SpecialFolders().SpecialFolderPath(CSIDL_LOCAL_APPDATA);
}

bool SyncSharedFile(const QString &fileName, const QString &prefix)
{
    if (fileName.isEmpty())
        return fail(ERROR_FILE_INVALID);
    QString local = fileName;
    // A bare name such as "x.ini" is taken from the executable's folder.
    if (LastDelimiter(local) < 0)
        local = ExtractFilePathW(GetProgramFileNameW()) + local;

    const QString folder = SharedFilesFolder();
    if (folder.isEmpty())
        return fail(ERROR_PATH_NOT_FOUND);
    // Prefix "Q_" with "x.ini" gives shared file "Q_x.ini", also the lock's name.
    const QString sharedName = prefix + ExtractFileNameW(local);
    const QString shared = IncludeTrailingPathDelimiterW(folder) + sharedName;

    const bool localExists = FileExistsW(local);
    const bool sharedExists = FileExistsW(shared);
    if (!localExists && !sharedExists)
        return fail(ERROR_FILE_NOT_FOUND);
    if (!sharedExists)
        return copyLocked(local, shared, sharedName);
    if (!localExists)
        return copyLocked(shared, local, sharedName);

    // Compared to the millisecond, as calendar times.
    const qint64 localTime = QFileInfo(local).lastModified().toMSecsSinceEpoch();
    const qint64 sharedTime = QFileInfo(shared).lastModified().toMSecsSinceEpoch();
    if (localTime == sharedTime) {
        errno = 0;
        return true;
    }
    // The newer file overwrites the older one.
    return localTime > sharedTime ? copyLocked(local, shared, sharedName) : copyLocked(shared, local, sharedName);
}
