/*
 * Tests SyncSharedFile, which keeps a program-folder file and its copy in SharedFilesFolder in
 * step by modification time, under a named lock. The fixture provides a temporary program folder,
 * the local path in it, and the shared path made from the prefix plus the file name. The shared
 * copy is removed after each test. The tests cover the errno set on each failure, which side wins
 * by time, and giving up when the lock is held.
 */
#include "library/MutexSync.h"
#include "library/SharedFiles.h"

#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

class SharedFilesTest : public testing::Test
{
protected:
    void TearDown() override { QFile::remove(shared); }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void setTime(const QString &path, const QDateTime &time)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    static QDateTime time(const QString &path) { return QFileInfo(path).lastModified(); }

    TempDir exe;
    QString local = exe.file(QStringLiteral("filetypes.ini"));
    QString shared = SharedFilesFolder() + QStringLiteral("/ririvfiletypes.ini");
    // The two times are 60 seconds apart. The times are compared with their milliseconds, so a
    // copy must keep the source's time exactly.
    const QDateTime older = QDateTime::fromString(QStringLiteral("2020-01-02T03:04:05.678Z"), Qt::ISODateWithMs);
    const QDateTime newer = older.addSecs(60);
};

} // namespace

// Each failure sets errno: an empty path gives ERROR_FILE_INVALID, a missing local file
// ERROR_FILE_NOT_FOUND, and an XDG_STATE_HOME that cannot be created ERROR_PATH_NOT_FOUND.
TEST_F(SharedFilesTest, ReasonsForFailure)
{
    EXPECT_FALSE(SyncSharedFile(QString(), QStringLiteral("ririv")));
    EXPECT_EQ(errno, ERROR_FILE_INVALID);
    EXPECT_FALSE(SyncSharedFile(local, QStringLiteral("ririv")));
    EXPECT_EQ(errno, ERROR_FILE_NOT_FOUND);

    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/proc/no-such-folder");
    exe.write(QStringLiteral("filetypes.ini"), "x");
    EXPECT_FALSE(SyncSharedFile(local, QStringLiteral("ririv")));
    EXPECT_EQ(errno, ERROR_PATH_NOT_FOUND);
    qputenv("XDG_STATE_HOME", state);

    // A failed copy leaves the system's error of the copy.
    QDir().mkpath(shared);
    // A folder at the shared path makes the copy itself fail, so errno comes from the copy.
    EXPECT_FALSE(SyncSharedFile(local, QStringLiteral("ririv")));
    EXPECT_EQ(errno, EISDIR);
    QDir().rmdir(shared);
    EXPECT_EQ(QDir(SharedFilesFolder()).entryList(QDir::Files), QStringList()); // no temporary file left
}

// Trace: with no shared copy, the newer local file is copied with its time. Equal times leave
// "other" in place. A shared copy set older takes "program" back. A local file set older is
// overwritten from the shared copy, and a missing local file is restored.
TEST_F(SharedFilesTest, NewerOverwritesOlderAndTakesItsTime)
{
    exe.write(QStringLiteral("filetypes.ini"), "program");
    setTime(local, newer);
    ASSERT_TRUE(SyncSharedFile(local, QStringLiteral("ririv"))); // only the program's file: copied
    EXPECT_EQ(read(shared), "program");
    EXPECT_EQ(time(shared), newer);

    // Equal times copy nothing, whatever the content.
    QFile::remove(shared);
    QFile f(shared);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("other");
    f.close();
    setTime(shared, newer);
    ASSERT_TRUE(SyncSharedFile(local, QStringLiteral("ririv")));
    EXPECT_EQ(read(shared), "other");

    setTime(shared, older);
    ASSERT_TRUE(SyncSharedFile(local, QStringLiteral("ririv")));
    EXPECT_EQ(read(shared), "program");
    EXPECT_EQ(time(shared), newer);

    exe.write(QStringLiteral("filetypes.ini"), "stale");
    setTime(local, older);
    ASSERT_TRUE(SyncSharedFile(local, QStringLiteral("ririv")));
    EXPECT_EQ(read(local), "program");
    EXPECT_EQ(time(local), newer);

    QFile::remove(local);
    ASSERT_TRUE(SyncSharedFile(local, QStringLiteral("ririv"))); // only the shared copy
    EXPECT_EQ(read(local), "program");
    EXPECT_EQ(time(local), newer);
}

TEST_F(SharedFilesTest, BusyLockAbandonsTheCopy)
{
    exe.write(QStringLiteral("filetypes.ini"), "program");
    // A second holder of the lock named after the shared file blocks the sync.
    TMutexSyncronizer other("ririvfiletypes.ini");
    ASSERT_TRUE(other.Acquire());
    // Released during the wait: the single attempt is still lost.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        other.Release();
    });
    // There is only one attempt: it fails with ERROR_LOCK_VIOLATION even though the lock is
    // released 50 ms later. errno is saved at once, before join and the other checks run.
    EXPECT_FALSE(SyncSharedFile(local, QStringLiteral("ririv")));
    const int error = errno;
    releaser.join();
    EXPECT_EQ(error, ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(QFileInfo::exists(shared));

    // With the lock free, the next call copies the file.
    EXPECT_TRUE(SyncSharedFile(local, QStringLiteral("ririv")));
    EXPECT_EQ(read(shared), "program");
}
