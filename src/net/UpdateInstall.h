#pragma once

// Writing the downloaded files of an update all or nothing. Each new file goes
// to a temporary beside its target and is flushed to disk; only when every one
// is written are they renamed into place: the running program file first moved
// to its ".old.exe" backup (it cannot be overwritten while it runs, but it can
// be moved), the other replaced files kept aside until the end. Any failure
// deletes the temporaries, puts back every file already replaced and removes
// the folders it created, so the old files survive it; the error names what
// failed with the texts the user knows from the updater.

#include "app/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class EUpdateInstallError : public Exception
{
public:
    using Exception::Exception;
};

struct TInstallFile
{
    QString Target;
    QByteArray Data;
    bool IsProgram = false; // moved to the backup instead of being replaced
};

class TUpdateInstaller
{
public:
    TUpdateInstaller();

    // The progress lines ("Выполняется сохранение остальных файлов..." and so on).
    std::function<void(const QString &line)> OnLine;
    // The file operations, each 0 or an error number; tests make one fail.
    std::function<int(const QString &from, const QString &to)> Rename;
    std::function<int(const QString &path)> Remove;

    // Installs the files, the program file's first. Raises EUpdateInstallError
    // with every target as it was before.
    void Install(const QList<TInstallFile> &files);

    // The program file's backup name: the extension changed to ".old.exe".
    static QString BackupName(const QString &programFile);
};

// Starts the program file again as a process of its own, in its folder.
bool RestartProgram(const QString &programFile);
