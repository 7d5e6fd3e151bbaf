/*
 * Replaces whole files by writing a uniquely named temporary file beside the resolved target,
 * flushing it and renaming it over the target. TTempFile owns the temporary file's descriptor and
 * name, and its destructor closes the descriptor and unlinks the file unless Commit succeeded, so
 * every early return in WriteFileAtomically and CopyFileAtomically leaves nothing behind. Callers
 * construct it, check Error, Write the bytes, then Commit with the mode and times to apply. Both
 * writers resolve symbolic links first, so the rename replaces the link's target and the link
 * stays.
 */
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {
namespace {

// A temporary file beside the target; removed unless committed.
class TTempFile
{
public:
    explicit TTempFile(const QString &target)
        : FTarget(QFile::encodeName(target))
    {
        // The counter is shared by all instances and threads, and together with the process id it
        // makes names unique: a target x.ini gets x.ini.tmp4321-0, then x.ini.tmp4321-1.
        static std::atomic<unsigned> counter{0};
        // O_EXCL refuses an existing file, so a taken name only moves on to the next counter
        // value, while any other error stops at once. After 100 taken names FFd stays negative and
        // errno holds EEXIST.
        for (int attempt = 0; attempt < 100; ++attempt) {
            FName = FTarget + ".tmp" + QByteArray::number(::getpid()) + '-' + QByteArray::number(counter++);
            FFd = ::open(FName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FFd >= 0 || errno != EEXIST)
                break;
        }
        // errno is read before any other call can change it, because the constructor can report
        // failure only through Error.
        FError = FFd < 0 ? errno : 0;
        FCreated = FFd >= 0;
    }
    ~TTempFile()
    {
        if (FFd >= 0)
            ::close(FFd);
        // Only a file this object created is removed, and never after a successful rename, when
        // its name no longer exists beside the target.
        if (FCreated && !FCommitted)
            ::unlink(FName.constData());
    }
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    int Error() const { return FError; }
    int Fd() const { return FFd; }

    // Loops because write may store fewer bytes than asked and may be interrupted; returns 0 or
    // errno.
    int Write(const char *data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t n = ::write(FFd, data, size_t(size));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            data += n;
            size -= n;
        }
        return 0;
    }

    // Flushes, closes and renames the file over the target.
    int Commit(std::optional<mode_t> mode, const struct timespec *times)
    {
        if (mode && ::fchmod(FFd, *mode) != 0)
            return errno;
        if (times && ::futimens(FFd, times) != 0)
            return errno;
        // The data reaches the disk before the rename makes it visible, so a crash cannot leave a
        // renamed but empty file.
        if (::fsync(FFd) != 0)
            return errno;
        // FFd is cleared before close so that the destructor never closes the descriptor a second
        // time, even when close fails.
        const int fd = std::exchange(FFd, -1);
        if (::close(fd) != 0)
            return errno;
        if (::rename(FName.constData(), FTarget.constData()) != 0)
            return errno;
        FCommitted = true;
        return 0;
    }

private:
    QByteArray FTarget;
    QByteArray FName;
    int FFd = -1;
    int FError = 0;
    bool FCreated = false;
    bool FCommitted = false;
};

std::optional<mode_t> existingMode(const QByteArray &path)
{
    struct stat st;
    // Only the permission bits. A missing target gives nullopt, so the new file keeps the mode it
    // was created with.
    if (::stat(path.constData(), &st) == 0)
        return st.st_mode & 07777;
    return std::nullopt;
}

} // namespace

QString ResolvedFilePath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

int ReplaceFileAccess(const QString &path)
{
    const QString target = ResolvedFilePath(path);
    const QByteArray native = QFile::encodeName(target);
    // An existing file that cannot be written blocks replacement, although rename itself needs
    // only write access to the folder.
    if (::access(native.constData(), F_OK) == 0 && ::access(native.constData(), W_OK) != 0)
        return errno;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return errno;
    return 0;
}

int WriteFileAtomically(const QString &path, QByteArrayView bytes)
{
    const QString target = ResolvedFilePath(path);
    TTempFile temp(target);
    if (temp.Error())
        return temp.Error();
    if (const int error = temp.Write(bytes.data(), bytes.size()))
        return error;
    // The target's mode is read only now, just before the rename, and fchmod applies it to the
    // open temporary file.
    return temp.Commit(existingMode(QFile::encodeName(target)), nullptr);
}

int CopyFileAtomically(const QString &source, const QString &destination)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // Closes the source descriptor on every return path below.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st;
    if (::fstat(in, &st) != 0)
        return errno;

    TTempFile temp(ResolvedFilePath(destination));
    if (temp.Error())
        return temp.Error();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        if (const int error = temp.Write(buffer, n))
            return error;
    }
    // futimens takes the access time first, then the modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return temp.Commit(mode_t(st.st_mode & 07777), times);
}

} // namespace Platform
