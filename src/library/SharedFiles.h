#pragma once

// Keeps a file in the program's folder and its shared copy in the user's local
// application-data folder equal: the newer of the two overwrites the older.

#include <QString>

// This system's error numbers for the reasons SyncSharedFile fails; a failed copy
// leaves the system's own error number instead.
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_LOCK_VIOLATION = 33;
inline constexpr int ERROR_FILE_INVALID = 1006;

// Synchronises fileName (taken in the program's folder when it has no folder
// part) with its shared copy <local application data>/<prefix><file name>.
// True when the two are equal afterwards (or were: equal last-write times copy
// nothing). On failure the result is false and errno says why:
//   ERROR_FILE_INVALID    empty file name
//   ERROR_PATH_NOT_FOUND  no local application-data folder
//   ERROR_FILE_NOT_FOUND  neither file exists
//   ERROR_LOCK_VIOLATION  another process is copying the same file
//   any other             the system's error of the copy
// The copy runs under a TMutexSyncronizer named <prefix><file name> (one try,
// 5000 ms), replaces the older file in one step (readers never see a partial
// file) and gives it the newer one's last-write time.
bool SyncSharedFile(const QString &fileName, const QString &prefix);

// Where the shared copies live; empty when there is no such folder.
QString SharedFilesFolder();
