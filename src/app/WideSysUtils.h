#pragma once

// File-system queries and the folder-chain creation by Unicode name.

#include <QString>

// The path exists and is not a folder.
bool FileExistsW(const QString &path);
// The path exists and is a folder.
bool DirectoryExistsW(const QString &path);

// Creates every missing folder of the path. An empty path raises
// "WideForceDirectories: empty directory name"; the root or an existing folder
// is success. True only when every level was created or existed.
bool WideForceDirectories(const QString &path);

// Full path of the running program file.
QString GetProgramFileNameW();

// The process's current folder.
QString GetCurrentFolderW();
