/*
 * Opens a file with the POSIX open call, imitates the 16-bit sharing modes with a non-blocking
 * flock, and then hands the descriptor to QFile, which owns it from then on. Every failure throws
 * EFCreateError for fmCreate and EFOpenError otherwise, with the expanded name.
 */
#include "app/FileStreamW.h"

#include "app/Exceptions.h"
#include "app/PathUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray nativeName(const QString &name)
{
    QString native = name;
    // Backslashes become "/" before the name is encoded for the file system.
    native.replace(u'\\', u'/');
    return QFile::encodeName(native);
}

} // namespace

TFileStreamW::TFileStreamW(const QString &fileName, uint16_t mode)
    : FFileName(ExpandFileNameW(fileName))
{
    // fmCreate matches only as the exact value 0xFFFF; it skips the sharing switch and keeps the
    // exclusive lock.
    const bool create = mode == fmCreate;
    // Example: fmOpenRead | fmShareDenyWrite (0x20) gives access 0 and share 0x20, so O_RDONLY
    // with a shared lock.
    const int access = mode & 0x3;
    const int share = mode & 0xF0;

    // O_CLOEXEC keeps the descriptor from leaking into child processes.
    int flags = O_CLOEXEC;
    int lock = LOCK_EX;
    QIODevice::OpenMode qtMode;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        qtMode = QIODevice::ReadWrite;
    } else {
        switch (access) {
        case 0: flags |= O_RDONLY; qtMode = QIODevice::ReadOnly; break;
        case 1: flags |= O_WRONLY; qtMode = QIODevice::WriteOnly; break;
        case 2: flags |= O_RDWR; qtMode = QIODevice::ReadWrite; break;
        default: flags = -1; break;
        }
        switch (share) {
        case fmShareCompat:
        case fmShareExclusive:
        case fmShareDenyRead: lock = LOCK_EX; break;
        case fmShareDenyWrite: lock = LOCK_SH; break;
        case fmShareDenyNone: lock = 0; break;
        default: flags = -1; break;
        }
    }

    // fail always throws, so no code after a call to it runs.
    auto fail = [&](int error) {
        const QString text = SysErrorMessage(error);
        if (create)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, text));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, text));
    };

    // An invalid access or sharing value fails as a missing file would.
    if (flags == -1)
        fail(ENOENT);

    const QByteArray path = nativeName(FFileName);
    const int fd = ::open(path.constData(), flags, 0666);
    if (fd < 0)
        fail(errno);
    // LOCK_NB makes a conflicting lock fail at once instead of waiting. The descriptor has no
    // owner yet, so it is closed here before the throw.
    if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    // With AutoCloseHandle, QFile closes the descriptor when the stream is destroyed.
    if (!open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(EIO);
    }
}

TFileStreamW::~TFileStreamW() = default;
