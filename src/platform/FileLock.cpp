/*
 * Implements exclusive inter-process locks with flock on a lock file, and derives lock-file paths
 * for named locks and for per-file locks. Lock opens the file and polls a non-blocking flock with
 * a growing pause until the deadline, then keeps the descriptor in FFd while the lock is held.
 * Unlock and the destructor release it. FileLockPath canonicalises a file's path and hashes it
 * into a name, which NamedLockFilePath escapes and places in the session's lock folder.
 */
#include "platform/FileLock.h"

#include "platform/SystemFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Platform {

TFileLock::TFileLock(QString lockFilePath)
    : FPath(std::move(lockFilePath))
{
}

TFileLock::~TFileLock()
{
    Unlock();
}

bool TFileLock::Lock(int timeoutMs)
{
    // A held lock opens no second descriptor, because a second flock on another descriptor would
    // block against this very object.
    if (IsLocked())
        return true;
    const QByteArray native = QFile::encodeName(FPath);
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock needs no write access: a lock file made by another user still serves.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FLastError = errno;
        return false;
    }

    using Clock = std::chrono::steady_clock;
    // A negative timeout is clamped to 0 only for the deadline. It is tested on its own below, so
    // it still waits without limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            FFd = fd;
            FLastError = 0;
            return true;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        const auto now = Clock::now();
        // Any error other than contention fails at once. With timeoutMs 0 the deadline is the
        // start time, so exactly one try is made.
        if (error != EWOULDBLOCK || (timeoutMs >= 0 && now >= deadline)) {
            ::close(fd);
            FLastError = error;
            return false;
        }
        // Polling keeps the time limit exact without signals; the pause grows so
        // that a long wait costs little.
        auto sleep = std::chrono::duration_cast<std::chrono::microseconds>(pause);
        if (timeoutMs >= 0)
            sleep = std::min(sleep, std::chrono::duration_cast<std::chrono::microseconds>(deadline - now));
        std::this_thread::sleep_for(sleep);
        // The pause goes 200, 400, 800 µs and so on, doubling until it reaches the 20 ms cap.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

void TFileLock::Unlock()
{
    if (FFd < 0)
        return;
    ::flock(FFd, LOCK_UN);
    ::close(FFd);
    // FFd at -1 makes IsLocked false and makes a second Unlock do nothing.
    FFd = -1;
}

QString NamedLockFilePath(QByteArrayView name)
{
    QString folder;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative or nonexistent XDG_RUNTIME_DIR is ignored.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        folder = runtime;
    else
        folder = SystemFolderPath(SystemFolder::LocalAppData);
    if (folder.isEmpty())
        return {};
    folder += QStringLiteral("/quarvel-locks");
    if (!QDir(folder).exists()) {
        // Only this user has business with its locks.
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        // mkdir's result is not checked, because this test covers both a failure and a folder made
        // meanwhile by another process.
        if (!QDir(folder).exists())
            return {};
    }

    QByteArray fileName;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == '_'
            || b == '-')
            fileName.append(c);
        else
            fileName.append('%').append(QByteArray::number(b, 16).toUpper().rightJustified(2, '0'));
    }
    // "." and ".." would name folders.
    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        fileName.prepend("%");
    return folder + u'/' + QString::fromLatin1(fileName);
}

QString FileLockPath(const QString &file)
{
    const QFileInfo info(file);
    QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist.
    if (canonical.isEmpty()) // not there yet: its folder's real path
        canonical = QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' + info.fileName();
    // A digest keeps long paths within a file name; the name keeps it readable.
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha1).toHex();
    // The last path component, cut to 64 bytes: /home/u/a.ini gives file-, then 24 hex digits of
    // the digest, then -a.ini.
    const QByteArray name = QFile::encodeName(canonical.mid(canonical.lastIndexOf(u'/') + 1)).left(64);
    return NamedLockFilePath("file-" + digest.left(24) + '-' + name);
}

} // namespace Platform
