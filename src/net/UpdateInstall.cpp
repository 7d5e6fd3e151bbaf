/*
 * Installs a set of downloaded files as one unit. First every file's content is written to a
 * temporary beside its target, flushed, and given its permission bits. Then each target is swapped
 * in by rename, with its old file moved or linked aside first. TPending records how far each file
 * got, and the rollback closure walks those records backwards to undo exactly the steps taken,
 * then removes the folders it made. In Install, most renames and deletions go through the
 * replaceable Rename and Remove members, which return an errno value instead of throwing.
 */
#include "net/UpdateInstall.h"

#include "app/PathUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrorText(int error)
{
    // strerror gives the system text of a C errno value, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

// The user-facing save failure, with the target in native separators and the system text of the
// error number.
QString SaveError(const QString &target, int error)
{
    return QCoreApplication::translate("TUpdateInstaller", "Не удалось сохранить файл %1: %2")
        .arg(QDir::toNativeSeparators(target), ErrorText(error));
}

// One file on its way into place.
struct TPending
{
    // Points into the list passed to Install, so it is valid only during that call.
    const TInstallFile *File = nullptr;
    QString Temporary; // the new content, until renamed to the target
    QString Aside; // the old file kept for a rollback (the backup for the program)
    bool HadOld = false; // the target existed
    bool AsideMade = false; // Aside holds the old file
    bool Placed = false; // the new file is the target now
};

// The permission bits for the new file: the old file's, else the usual ones.
mode_t NewFileMode(const TInstallFile &file)
{
    // An existing target keeps its own permission bits; the mask 07777 drops the file-type bits of
    // st_mode.
    struct stat old;
    if (::stat(QFile::encodeName(file.Target).constData(), &old) == 0)
        return old.st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with a
    // umask of 022 the program gets 0755 and other files 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return (file.IsProgram ? 0777 : 0666) & ~mask;
}

// Writes data to a new temporary beside target and flushes it; the name, or
// raises with the save error.
QString WriteTemporary(const TInstallFile &file)
{
    // QTemporaryFile replaces XXXXXX with unique characters; staying in the target's folder keeps
    // the later rename on one file system, where it replaces the target in a single step.
    QTemporaryFile temporary(
        ExtractFilePathW(file.Target) + u'.' + ExtractFileNameW(file.Target) + QStringLiteral(".XXXXXX.new"));
    // The file must outlive this object to be renamed later, so every failure path deletes it by
    // hand.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw EUpdateInstallError(SaveError(file.Target, errno ? errno : EACCES));
    const QString name = temporary.fileName();
    int error = 0;
    // A short write or a failed flush is a failure; fsync puts the data on disk before any rename,
    // and fchmod applies the mode from NewFileMode.
    if (temporary.write(file.Data) != file.Data.size() || !temporary.flush())
        error = errno ? errno : EIO;
    else if (::fsync(temporary.handle()) != 0 || ::fchmod(temporary.handle(), NewFileMode(file)) != 0)
        error = errno;
    // Closed before the removal and before the name is handed back.
    temporary.close();
    if (error != 0) {
        QFile::remove(name);
        throw EUpdateInstallError(SaveError(file.Target, error));
    }
    return name;
}

} // namespace

TUpdateInstaller::TUpdateInstaller()
    : Rename([](const QString &from, const QString &to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
    })
    , Remove([](const QString &path) { return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno; })
{ }

QString TUpdateInstaller::BackupName(const QString &programFile)
{
    // For example "prog.exe" becomes "prog.old.exe".
    return ChangeFileExtW(programFile, QStringLiteral(".old.exe"));
}

void TUpdateInstaller::Install(const QList<TInstallFile> &files)
{
    // Progress lines are dropped when no OnLine is set.
    const auto line = [this](const QString &text) {
        if (OnLine)
            OnLine(text);
    };
    // Program files come first in both phases, so their backup move happens before any other
    // target is touched; the braces leave Placed, HadOld and AsideMade false.
    QList<TPending> pending;
    for (const TInstallFile &file : files)
        if (file.IsProgram)
            pending.append(TPending { &file, {}, {} });
    for (const TInstallFile &file : files)
        if (!file.IsProgram)
            pending.append(TPending { &file, {}, {} });

    QStringList createdFolders; // outermost first
    // Undoes the records in reverse order of their processing.
    const auto rollBack = [&] {
        for (qsizetype i = pending.size() - 1; i >= 0; --i) {
            TPending &p = pending[i];
            // A temporary that was never renamed is deleted.
            if (!p.Temporary.isEmpty())
                Remove(p.Temporary);
            // The old file goes back by rename when the new one replaced it or the target is gone
            // (the program was moved aside, or a non-program file was renamed aside instead of
            // linked); rename overwrites the new file.
            if (p.AsideMade && (p.Placed || !QFileInfo::exists(p.File->Target)))
                Rename(p.Aside, p.File->Target);
            else if (p.AsideMade && !p.File->IsProgram)
                Remove(p.Aside);
            else if (p.Placed)
                Remove(p.File->Target);
        }
        // Innermost folder first; rmdir fails on a folder that is not empty, which leaves it in
        // place.
        for (qsizetype i = createdFolders.size() - 1; i >= 0; --i)
            QDir().rmdir(createdFolders[i]);
    };

    try {
        // Phase one only writes temporaries; no existing target changes yet.
        bool othersAnnounced = false;
        for (TPending &p : pending) {
            const QString name = ExtractFileNameW(p.File->Target);
            if (p.File->IsProgram) {
                line(QCoreApplication::translate("TUpdateInstaller", "Выполняется замена исполняемого файла..."));
            } else {
                if (!othersAnnounced)
                    line(QCoreApplication::translate("TUpdateInstaller", "Выполняется сохранение остальных файлов..."));
                othersAnnounced = true;
                line(QCoreApplication::translate("TUpdateInstaller", "Сохранение %1 ...").arg(name));
            }
            // The folders are made only now, when something is saved in them.
            QString folder = ExtractFileDirW(p.File->Target);
            QStringList missing;
            // Climbs from the target's folder to the first existing one, prepending, so for a
            // target a/b/c/f with only a existing, missing becomes [a/b, a/b/c], outermost first.
            while (!folder.isEmpty() && !QFileInfo::exists(folder)) {
                missing.prepend(folder);
                folder = ExtractFileDirW(folder);
            }
            for (const QString &m : std::as_const(missing)) {
                if (!QDir().mkdir(m))
                    throw EUpdateInstallError(SaveError(p.File->Target, errno ? errno : EACCES));
                createdFolders.append(m);
            }
            const QFileInfo target(p.File->Target);
            // A directory, a device, or a dangling symbolic link at the target is refused as
            // EISDIR; isFile follows links, so a link to a regular file is accepted.
            if ((target.exists() || target.isSymLink()) && !target.isFile())
                throw EUpdateInstallError(SaveError(p.File->Target, EISDIR));
            p.Temporary = WriteTemporary(*p.File);
        }

        // Phase two: the swaps, each recorded in its TPending before the next step so rollBack
        // knows what to undo.
        for (TPending &p : pending) {
            const QString &target = p.File->Target;
            p.HadOld = QFileInfo::exists(target);
            if (p.File->IsProgram) {
                p.Aside = BackupName(target);
                // A backup left over from an earlier replacement is deleted before the program is
                // moved onto that name.
                if (QFileInfo::exists(p.Aside) && Remove(p.Aside) != 0)
                    throw EUpdateInstallError(QCoreApplication::translate(
                        "TUpdateInstaller", "Не удалось удалить резервную копию исполняемого файла"));
                if (p.HadOld) {
                    if (Rename(target, p.Aside) != 0)
                        throw EUpdateInstallError(QCoreApplication::translate(
                            "TUpdateInstaller", "Не удалось переименовать старый исполняемый файл"));
                    p.AsideMade = true;
                }
            } else if (p.HadOld) {
                // A second name for the old file keeps the target in place
                // until the rename replaces it; a rename where links fail.
                p.Aside = ExtractFilePathW(target) + u'.' + ExtractFileNameW(target) + QStringLiteral(".update-old");
                Remove(p.Aside);
                const QByteArray from = QFile::encodeName(target), to = QFile::encodeName(p.Aside);
                // A hard link keeps the target's name present until the rename below replaces it;
                // where linking fails the old file is renamed away instead, and rollBack then
                // finds the target missing and renames it back.
                int error = ::link(from.constData(), to.constData()) == 0 ? 0 : Rename(target, p.Aside);
                if (error != 0)
                    throw EUpdateInstallError(SaveError(target, error));
                p.AsideMade = true;
            }
            if (const int error = Rename(p.Temporary, target); error != 0)
                throw EUpdateInstallError(SaveError(target, error));
            // Clearing Temporary stops rollBack from deleting what is now the target; Placed tells
            // it to restore or delete that file.
            p.Temporary.clear();
            p.Placed = true;
        }
    } catch (...) {
        rollBack();
        // The original exception propagates after the rollback.
        throw;
    }
    // The program's backup stays until the next replacement.
    for (const TPending &p : std::as_const(pending))
        if (p.AsideMade && !p.File->IsProgram)
            Remove(p.Aside);
}

bool RestartProgram(const QString &programFile)
{
    // startDetached runs the program in its own folder with no arguments and returns false when it
    // cannot be started.
    return QProcess::startDetached(programFile, {}, ExtractFileDirW(programFile));
}
